// The exam setup: its opening animation on the manual clock, the level rules, and every way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "exam/exam_setup.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/stored_settings.h"
#include "support/test_app.h"
#include "support/text_fit.h"

namespace {

// A control counts as shown when it and every parent up to its form are not hidden, whether or not
// the form itself is on screen yet.
bool shown(const QWidget& control) {
    return control.isVisibleTo(control.window());
}

// Which of the name and level controls are on show, in declaration order.
std::string layout(const Form4& f) {
    // One character per control, in the order listed below: '1' if shown, '0' if not. For example,
    // "11100000" means the question, the name box and its tick are visible and all the level
    // controls are hidden.
    std::string seen;
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{&f.Label2, &f.Text1, &f.Command1, &f.Label3,
                                               &f.Text2, &f.HScroll1, &f.Command2, &f.Label4}) {
        seen += shown(*control) ? '1' : '0';
    }
    return seen;
}

// TestApp supplies the manual clock, the digit source, the expected message boxes, the locale and
// the settings file that every test below works through.
class ExamSetupTest : public ::testing::Test {
  protected:
    // Reached as a pupil reaches it: from the exam menu, with the main menu hidden before.
    Form4& open(const std::vector<StoredValue>& settings = {}) {
        // The settings are written before any form is shown, so Form4 finds them when it loads.
        storeSettings(t.registryFile(), settings);
        // Enough for the first task of an exam run, should one start.
        t.random.appendDigits({2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9});
        // The order matters: the main menu stays hidden after Form4 opens. The back tests check
        // that the exam menu reappears while the main menu stays hidden.
        t->dispatch([this] {
            t->forms.get<Form5>().show();
            t->forms.get<frmExamen>().show();
            t->forms.get<Form5>().hide();
            t->forms.get<Form4>().show();
            t->forms.get<frmExamen>().hide();
        });
        // Lets the queued events of the show calls run, so Form4's opening code has finished
        // before anything is inspected.
        drive::settle();
        return t->forms.get<Form4>();
    }

    // A stored "1" is the only value that switches the animation off. The animation tests show
    // this with "0" and "2".
    Form4& openStill() { return open({{"Animat_OFF", "1"}}); }

    // Empties the level box by select-all and Delete before typing. The ASSERT_EQ fails if the box
    // does not then hold exactly the typed text. An ASSERT inside this helper leaves only the
    // helper, not the calling test.
    void enterLevel(Form4& f, const QString& text) {
        // Fails when setFocusTo reports that the focus did not go to the box.
        ASSERT_TRUE(f.Text2.setFocusTo());
        drive::settle();
        f.Text2.selectAll();
        drive::key(f, Qt::Key_Delete);
        drive::type(f, text);
        ASSERT_EQ(f.Text2.text(), text);
    }

    TestApp t;
};

// A moment is given in milliseconds since the form opened. It holds the question caption expected
// then and whether the question and the name box with its tick are shown.
struct Moment {
    int ms;
    const char* question;
    bool questionShown;
    bool nameBoxShown;
};

TEST_F(ExamSetupTest, TheQuestionIsTypedOutAndTheNameBoxFollows) {
    // The question label appears empty at 1000 ms, and from 1100 ms one letter is added every 100
    // ms: n letters at 1000 + 100n. So the 17 letters of "What is your name" are there at 2700 and
    // the 18th, the question mark, at 2800. The name box and tick come at 3000, and 8000 shows
    // nothing changes afterwards.
    const Moment moments[] = {
        {900, "", false, false},
        {1000, "", true, false},
        {1099, "", true, false},
        {1100, "W", true, false},
        {1200, "Wh", true, false},
        {2700, "What is your name", true, false},
        {2800, "What is your name?", true, false},
        {2999, "What is your name?", true, false},
        {3000, "What is your name?", true, true},
        {8000, "What is your name?", true, true},
    };
    Form4& f = open();
    EXPECT_TRUE(shown(f.Label1));
    int now = 0;
    for (const Moment& m : moments) {
        // The clock only moves forward by the gap since the previous moment, so the table must
        // stay in rising order of ms.
        t.clock.advance(m.ms - now);
        now = m.ms;
        // Each failure is labelled with the moment's ms, so a broken step points at its time.
        SCOPED_TRACE(m.ms);
        EXPECT_EQ(f.Label2.caption().toStdString(), m.question);
        EXPECT_EQ(shown(f.Label2), m.questionShown);
        EXPECT_EQ(shown(f.Text1), m.nameBoxShown);
        EXPECT_EQ(shown(f.Command1), m.nameBoxShown);
        EXPECT_FALSE(shown(f.Label3));
        EXPECT_FALSE(shown(f.Text2));
    }
    // The name box starts out holding "Pupil".
    EXPECT_EQ(f.Text1.text(), "Pupil");
}

// The name box is emptied first, so the tick is shown not to look at the name before all eight
// controls appear.
TEST_F(ExamSetupTest, TheTickAfterTheNameShowsTheLevelControlsWhateverTheName) {
    Form4& f = open();
    t.clock.advance(3000);
    f.Text1.clear();
    drive::click(f.Command1);
    EXPECT_EQ(layout(f), "11111111");
    EXPECT_FALSE(shown(f.Label7));
}

struct AnimationCase {
    const char* stored;
    bool still;
};

class ExamSetupAnimationTest : public ExamSetupTest,
                               public ::testing::WithParamInterface<AnimationCase> {};

// Stored "1" shows all eight controls at once. "0" and "2" both give the animated opening, which
// at 3000 ms has reached only the question, name box and tick.
TEST_P(ExamSetupAnimationTest, OnlyASwitchedOffAnimationShowsEverythingAtOnce) {
    Form4& f = open({{"Animat_OFF", GetParam().stored}});
    if (GetParam().still) {
        EXPECT_EQ(layout(f), "11111111");
        EXPECT_EQ(f.Label2.caption(), "What is your name?");
        t.clock.advance(5000);
        // Five seconds on with animation off, the caption must not have been retyped or cut back.
        EXPECT_EQ(f.Label2.caption(), "What is your name?") << "the typing timer must stay off";
    } else {
        EXPECT_EQ(layout(f), "00000000");
        t.clock.advance(3000);
        EXPECT_EQ(layout(f), "11100000");
    }
    // In both cases the back word Label6 is on show and Label7 is not. Label7 appears only after
    // an accepted level.
    EXPECT_FALSE(shown(f.Label7));
    EXPECT_TRUE(shown(f.Label6));
}

INSTANTIATE_TEST_SUITE_P(Stored, ExamSetupAnimationTest,
                         ::testing::Values(AnimationCase{"1", true}, AnimationCase{"0", false},
                                           AnimationCase{"2", false}),
                         [](const ::testing::TestParamInfo<AnimationCase>& test) {
                             // The case name is built from the stored text, so each of the three
                             // values gives a distinct name.
                             return "AnimationOff" + spelledText(test.param.stored);
                         });

// Exam_min 50 sets both the box and the spin. A step down at the minimum stays at 50 and a step up
// gives 51. At 500 a further step up stays at 500, so the spin's range runs from the minimum to
// 500.
TEST_F(ExamSetupTest, TheSpinStartsAtTheExamMinimumAndKeepsToItsRange) {
    Form4& f = open({{"Animat_OFF", "1"}, {"Exam_min", "50"}});
    EXPECT_EQ(f.Text2.text(), "50");
    EXPECT_EQ(f.HScroll1.value(), 50);
    f.HScroll1.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.HScroll1.value(), 50);
    f.HScroll1.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Text2.text(), "51");
    f.HScroll1.setValue(500);
    f.HScroll1.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Text2.text(), "500");
}

// Exam_min 5 with "40" typed: typing does not move the spin, so the next up arrow steps from 5 to
// 6 and writes "6" over the typed "40".
TEST_F(ExamSetupTest, TypingLeavesTheSpinAloneAndTheNextArrowOverwritesIt) {
    Form4& f = open({{"Animat_OFF", "1"}, {"Exam_min", "5"}});
    enterLevel(f, QStringLiteral("40"));
    f.HScroll1.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Text2.text(), "6");
    EXPECT_EQ(QApplication::focusWidget(), &f.Text2) << "the spin never keeps the focus";
}

// The live text of the Options screen counts, not the stored value; the rule leaves a negative
// number in the box (with a word), and no number at all falls back to 1.
struct LiveMinimumCase {
    // `live` is put into the Options screen's level text; `ruleComplains` says whether that entry
    // raises the range message; `minimum` is the spin minimum and start expected as a result.
    const char* name;
    const char* live;
    bool ruleComplains;
    int minimum;
};

class ExamSetupLiveMinimumTest : public ExamSetupTest,
                                 public ::testing::WithParamInterface<LiveMinimumCase> {};

TEST_P(ExamSetupLiveMinimumTest, BecomesTheSpinsMinimumAndStart) {
    const LiveMinimumCase& c = GetParam();
    // Exam_min 50 is stored before the Options screen is touched. The Twenty case then shows 20
    // from the live text winning over the stored 50.
    storeSettings(t.registryFile(), {{"Animat_OFF", "1"}, {"Exam_min", "50"}});
    if (c.ruleComplains) {
        // The message is expected before both setText and open, so it is matched whichever of them
        // raises it.
        t.dialogs.expect(QStringLiteral("Enter number from 1 to 500"));
    }
    t->forms.get<Options>().Text2.setText(QString::fromLatin1(c.live));
    Form4& f = open({{"Animat_OFF", "1"}, {"Exam_min", "50"}});
    // Traced: "20" gives 20, "2.5" gives 2, "-5" stays -5 after the message, and "abc" falls back
    // to 1.
    EXPECT_EQ(f.HScroll1.minimum(), c.minimum);
    EXPECT_EQ(f.HScroll1.value(), c.minimum);
    EXPECT_EQ(f.Text2.text(), QString::number(c.minimum));
}

INSTANTIATE_TEST_SUITE_P(Options, ExamSetupLiveMinimumTest,
                         ::testing::Values(LiveMinimumCase{"Twenty", "20", false, 20},
                                           LiveMinimumCase{"Fraction", "2.5", false, 2},
                                           LiveMinimumCase{"Negative", "-5", true, -5},
                                           LiveMinimumCase{"Letters", "abc", true, 1}),
                         CaseName());

// `typed` is the level-box text and `separator` the locale's decimal separator at the time of the
// click; `level` is the ExamLevel expected when `accepted` is true.
struct LevelCase {
    const char* typed;
    const char* separator;
    bool accepted;
    int level;
};

// Lets a failing case be printed as its typed text and separator.
void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" with \"" << c.separator << '"';
}

class ExamSetupLevelTest : public ExamSetupTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ExamSetupLevelTest, TheLevelIsReadOrRefused) {
    const LevelCase& c = GetParam();
    Form4& f = open({{"Animat_OFF", "1"}, {"Exam_min", "50"}});
    // The separator is changed after opening but before the click, so the level check at the click
    // uses it.
    t.locale.separator = c.separator;
    // Sentinel values: a refused level must leave both of them untouched.
    t->module1.ExamLevel = 1234;
    t->module1.PupilName = "before";
    // A Cyrillic name checks that non-Latin text reaches PupilName unchanged.
    f.Text1.setText(QStringLiteral("Олег"));
    enterLevel(f, QString::fromUtf8(c.typed));
    // The message is expected only now, after typing, because it is the click that raises it.
    if (!c.accepted) {
        t.dialogs.expect(QStringLiteral("Enter number from 1 to 500"));
    }
    drive::click(f.Command2);
    drive::settle();

    if (c.accepted) {
        EXPECT_TRUE(t.dialogs.shown().empty());
        EXPECT_EQ(t->module1.ExamLevel, c.level);
        EXPECT_EQ(t->module1.PupilName, "Олег");
        // An accepted level shows Label7 and hides both the back word and the back area Shape3.
        EXPECT_TRUE(shown(f.Label7));
        EXPECT_FALSE(shown(f.Label6));
        EXPECT_FALSE(shown(f.Shape3));
        return;
    }
    // Exactly one message box appears, titled "Pelorin", with an OK button and no icon.
    ASSERT_EQ(t.dialogs.shown().size(), 1U);
    const ShownBox& box = t.dialogs.shown()[0];
    EXPECT_EQ(box.title, "Pelorin");
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(t->module1.ExamLevel, 1234);
    EXPECT_EQ(t->module1.PupilName, "before");
    EXPECT_FALSE(shown(f.Label7));
    EXPECT_TRUE(shown(f.Label6));
    // After a refusal the focus goes back to the level box.
    EXPECT_EQ(QApplication::focusWidget(), &f.Text2);
    // A refused level starts no countdown: five seconds later there is still no exam run and Form4
    // is still visible.
    t.clock.advance(5000);
    EXPECT_FALSE(t->forms.isLoaded<startExamen>());
    EXPECT_TRUE(f.isVisible());
}

// Traced rows: a comma decimal is refused under either separator, as are empty text, letters and
// "1e2". "999" and "501" are cut to 500. "0" and "-5" are taken as they are. "2.5" becomes 2 and
// "3.5" becomes 4, exact halves going to the even number. A leading space or plus sign is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Typed, ExamSetupLevelTest,
    ::testing::Values(LevelCase{"7,5", ".", false, 0}, LevelCase{"7,5", ",", false, 0},
                      LevelCase{",5", ",", false, 0}, LevelCase{"abc", ".", false, 0},
                      LevelCase{"", ".", false, 0}, LevelCase{"1e2", ".", false, 0},
                      LevelCase{"999", ".", true, 500}, LevelCase{"501", ".", true, 500},
                      LevelCase{"500", ".", true, 500}, LevelCase{"0", ".", true, 0},
                      LevelCase{"-5", ".", true, -5}, LevelCase{"3", ".", true, 3},
                      LevelCase{"2.5", ".", true, 2}, LevelCase{"3.5", ".", true, 4},
                      LevelCase{" 42", ".", true, 42}, LevelCase{"+7", ".", true, 7}),
    [](const ::testing::TestParamInfo<LevelCase>& test) {
        // The separator is part of the name, so "7,5" under "." and under "," get different names.
        return spelledText(test.param.typed) + withSeparator(test.param.separator);
    });

TEST_F(ExamSetupTest, TheExamRunStartsOneSecondAfterGoodLuck) {
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("5"));
    drive::click(f.Command2);
    // At 999 ms nothing has changed yet; the last millisecond starts the run.
    t.clock.advance(999);
    EXPECT_FALSE(t->forms.isLoaded<startExamen>());
    EXPECT_TRUE(f.isVisible());
    t.clock.advance(1);
    // Lets the form switch finish: the run is shown, Form4 is unloaded and the exam menu is
    // hidden.
    drive::settle();
    EXPECT_TRUE(t->forms.get<startExamen>().isVisible());
    EXPECT_FALSE(t->forms.isLoaded<Form4>());
    EXPECT_FALSE(t->forms.get<frmExamen>().isVisible());
}

// A second tick within the "Good Luck!" second leaves the start where the first one set it.
TEST_F(ExamSetupTest, ASecondTickDoesNotPutOffTheStart) {
    // With the second click at 600 ms, the run still starts at 1000 ms (600 + 400) rather than at
    // 1600.
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("5"));
    drive::click(f.Command2);
    t.clock.advance(600);
    drive::click(f.Command2);
    t.clock.advance(400);
    drive::settle();
    EXPECT_TRUE(t->forms.isLoaded<startExamen>());
    EXPECT_FALSE(t->forms.isLoaded<Form4>());
}

// The tick buttons answer the keys a focused push button answers: Space, Return and Enter.
struct TickKeyCase {
    const char* name;
    Qt::Key key;
};

class ExamSetupTickKeyTest : public ExamSetupTest,
                             public ::testing::WithParamInterface<TickKeyCase> {};

TEST_P(ExamSetupTickKeyTest, PressesTheFocusedTick) {
    Form4& f = open();
    t.clock.advance(3000);
    // The name tick can take the focus only after the 3000 ms opening has shown it.
    ASSERT_TRUE(f.Command1.setFocusTo());
    drive::settle();
    drive::key(f, GetParam().key);
    // The key acts as a click on the name tick, bringing up all eight controls.
    EXPECT_EQ(layout(f), "11111111");

    enterLevel(f, QStringLiteral("7"));
    ASSERT_TRUE(f.Command2.setFocusTo());
    drive::settle();
    drive::key(f, GetParam().key);
    EXPECT_TRUE(shown(f.Label7));
    EXPECT_EQ(t->module1.ExamLevel, 7);
}

INSTANTIATE_TEST_SUITE_P(Keys, ExamSetupTickKeyTest,
                         ::testing::Values(TickKeyCase{"Space", Qt::Key_Space},
                                           TickKeyCase{"Return", Qt::Key_Return},
                                           TickKeyCase{"Enter", Qt::Key_Enter}),
                         CaseName());

struct EnterCase {
    const char* name;
    const char* animationOff;
};

class ExamSetupEnterTest : public ExamSetupTest, public ::testing::WithParamInterface<EnterCase> {};

// Enter in the name box does what the name's tick does and moves on to the level; Enter in the
// level box does what the level's tick does.
TEST_P(ExamSetupEnterTest, EnterInABoxDoesWhatItsTickDoes) {
    Form4& f = open({{"Animat_OFF", GetParam().animationOff}});
    // Animation off already shows everything; advancing 3000 ms lets both cases start from the
    // same point.
    t.clock.advance(3000);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), &f.Text1) << "the name box appears with the focus";
    // What the boxes show beforehand is replaced by what is typed, not added to.
    drive::type(f, QStringLiteral("Ann"));
    drive::key(f, Qt::Key_Return);
    EXPECT_EQ(layout(f), "11111111");
    ASSERT_EQ(QApplication::focusWidget(), &f.Text2);
    EXPECT_FALSE(shown(f.Label7));

    drive::type(f, QStringLiteral("4"));
    // The keypad Enter arrives with the keypad modifier, as a real keypad sends it.
    drive::key(f, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(shown(f.Label7));
    EXPECT_EQ(t->module1.ExamLevel, 4);
    EXPECT_EQ(t->module1.PupilName, "Ann");
    EXPECT_EQ(f.Text2.text(), QStringLiteral("4")) << "Enter is not typed into the box";
}

INSTANTIATE_TEST_SUITE_P(Animation, ExamSetupEnterTest,
                         ::testing::Values(EnterCase{"On", "0"}, EnterCase{"Off", "1"}),
                         CaseName());

// Without animation the name box has the focus from the start; the exam run that follows must
// still take its very first Enter as Next.
TEST_F(ExamSetupTest, TheFirstEnterOfTheFirstExamActsAsNextWithoutAnimation) {
    // Level 2 starts a run that uses the digits queued by open for its first task.
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("2"));
    drive::click(f.Command2);
    t.clock.advance(1000);
    drive::settle();
    ASSERT_TRUE(t->forms.isLoaded<startExamen>());
    startExamen& run = t->forms.get<startExamen>();
    // The run must be the active window for the typed keys to reach it.
    ASSERT_EQ(QApplication::activeWindow(), &run);
    drive::type(run, QStringLiteral("1"));
    drive::key(run, Qt::Key_Tab);
    drive::type(run, QStringLiteral("2"));
    drive::key(run, Qt::Key_Tab);
    drive::type(run, QStringLiteral("3"));
    drive::key(run, Qt::Key_Return);
    // Three answers are counted and Label9 reads "2/2", so that first Return was handled as Next.
    EXPECT_EQ(t->module1.AnswerCount, 3);
    EXPECT_EQ(run.Label9.caption(), QStringLiteral("2/2"));
}

TEST_F(ExamSetupTest, ARefusedLevelByEnterKeepsTheFocusInTheBox) {
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("x"));
    t.dialogs.expect(QStringLiteral("Enter number from 1 to 500"));
    drive::key(f, Qt::Key_Return);
    // Fails unless the expected range message was actually shown and answered.
    EXPECT_TRUE(t.dialogs.allAnswered());
    EXPECT_FALSE(shown(f.Label7));
    EXPECT_EQ(QApplication::focusWidget(), &f.Text2);
}

// Up and Down step the level as the spin's arrows do; Tab passes the spin by instead of being
// handed straight back to the box.
TEST_F(ExamSetupTest, TheLevelBoxStepsByUpAndDownAndTabLeavesIt) {
    // The level box starts at "1": Up, Up, Down gives 2, then 3, then 2, and the spin follows each
    // step.
    Form4& f = openStill();
    ASSERT_TRUE(f.Text2.setFocusTo());
    drive::settle();
    drive::key(f, Qt::Key_Up);
    drive::key(f, Qt::Key_Up);
    drive::key(f, Qt::Key_Down);
    EXPECT_EQ(f.Text2.text(), QStringLiteral("2"));
    EXPECT_EQ(f.HScroll1.value(), 2);

    // Tab from the level box skips the spin and lands on the level tick. Two Shift+Tabs go back
    // through the level box to the name tick, skipping the spin again.
    drive::key(f, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &f.Command2);
    drive::key(f, Qt::Key_Tab, Qt::ShiftModifier);
    drive::key(f, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &f.Command1);
}

// However the focus comes to a box, by Tab, by code or after a key stepped the level, what it
// holds is selected whole, so typing replaces it; a click puts the caret where it points.
struct ReplaceCase {
    // `reach` moves the focus on an opened still form. `nameAfter` and `levelAfter` are the two
    // boxes' contents expected after `typed` is entered.
    const char* name;
    void (*reach)(Form4& f);
    const char* typed;
    const char* nameAfter;
    const char* levelAfter;
};

class ExamSetupReplaceTest : public ExamSetupTest,
                             public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ExamSetupReplaceTest, TypingReplacesWhatTheBoxHeld) {
    Form4& f = openStill();
    ASSERT_EQ(QApplication::focusWidget(), &f.Text1);
    // Each way starts with the focus in the name box, which is where a still form opens.
    GetParam().reach(f);
    drive::settle();
    drive::type(f, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(f.Text1.text(), QString::fromUtf8(GetParam().nameAfter));
    EXPECT_EQ(f.Text2.text(), QString::fromUtf8(GetParam().levelAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExamSetupReplaceTest,
    ::testing::Values(
        ReplaceCase{"NameOnOpening", [](Form4&) {}, "Zoe", "Zoe", "1"},
        ReplaceCase{"LevelByTab",
                    [](Form4& f) {
                        // Two Tabs pass from the name box by its tick to the level box.
                        drive::key(f, Qt::Key_Tab);
                        drive::key(f, Qt::Key_Tab);
                    },
                    "2", "Pupil", "2"},
        ReplaceCase{"NameByShiftTab",
                    [](Form4& f) {
                        drive::key(f, Qt::Key_Tab);
                        drive::key(f, Qt::Key_Tab);
                        drive::key(f, Qt::Key_Tab, Qt::ShiftModifier);
                        drive::key(f, Qt::Key_Tab, Qt::ShiftModifier);
                    },
                    "Zoe", "Zoe", "1"},
        ReplaceCase{"LevelByCode", [](Form4& f) { f.Text2.setFocusTo(); }, "7", "Pupil", "7"},
        ReplaceCase{"LevelAfterAStep",
                    [](Form4& f) {
                        f.Text2.setFocusTo();
                        drive::settle();
                        drive::key(f, Qt::Key_Up);
                    },
                    "5", "Pupil", "5"},
        ReplaceCase{"NameByAClickAtItsEnd",
                    [](Form4& f) {
                        f.Text2.setFocusTo();
                        drive::settle();
                        // The press lands 60 twips from the right edge of the name box, past the
                        // last letter. The caret goes to the end, so "s" is added and gives
                        // "Pupils".
                        drive::pressAt(f.Text1, static_cast<float>(f.Text1.widthTwips() - 60), 200);
                    },
                    "s", "Pupils", "1"}),
    CaseName());

// Pressed, dragged off and let go beside it, a push button does nothing.
TEST_F(ExamSetupTest, ATickLetGoBesideItDoesNothing) {
    Form4& f = openStill();
    // Command2's height is used for both buttons; the presses are made at the same mid height on
    // each.
    const float middleY = static_cast<float>(f.Command2.heightTwips()) / 2;
    // The name tick is pressed at x 150, dragged to 1500 and released there, beside the button.
    drive::press(f.Command1, 150, middleY);
    drive::move(f.Command1, 1500, middleY);
    drive::release(f.Command1, 1500, middleY);
    enterLevel(f, QStringLiteral("7"));
    drive::press(f.Command2, 150, middleY);
    // The level tick is dragged to x -900, left of it, before release. The level is therefore
    // neither accepted nor stored.
    drive::move(f.Command2, -900, middleY);
    drive::release(f.Command2, -900, middleY);
    EXPECT_FALSE(shown(f.Label7));
    EXPECT_EQ(t->module1.ExamLevel, 0);
}

TEST_F(ExamSetupTest, APressInTheHiddenBackAreaStartsTheExamAtOnce) {
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("5"));
    drive::click(f.Command2);
    ASSERT_FALSE(shown(f.Shape3));
    // The back area is hidden after an accepted level, yet a press inside it starts the run at
    // once, without waiting out the second.
    drive::pressAt(f, 2000, 5700);  // inside Shape3, left of "Good Luck!"
    drive::settle();
    EXPECT_TRUE(t->forms.get<startExamen>().isVisible());
    EXPECT_FALSE(t->forms.isLoaded<Form4>());
    EXPECT_FALSE(t->forms.get<frmExamen>().isVisible());
}

enum class Way { BackWord, BackArea, CloseBox };

std::string wayName(const ::testing::TestParamInfo<Way>& way) {
    switch (way.param) {
        case Way::BackWord:
            return "BackWord";
        case Way::BackArea:
            return "BackArea";
        case Way::CloseBox:
            return "CloseBox";
    }
    // Reached only by a value outside the three enumerators.
    return "Unknown";
}

class ExamSetupBackTest : public ExamSetupTest, public ::testing::WithParamInterface<Way> {
  protected:
    void leave(Form4& f) {
        switch (GetParam()) {
            case Way::BackWord:
                drive::click(f.Label6);
                break;
            case Way::BackArea:
                // A right-button press inside the back area beside the word also leaves, so the
                // button pressed does not matter.
                drive::pressAt(f, 1800, 5700, Qt::RightButton);  // beside the word
                break;
            case Way::CloseBox:
                drive::closeBox(f);
                break;
        }
        drive::settle();
    }
};

TEST_P(ExamSetupBackTest, LeadsBackToTheExamMenuAfterARefusedLevel) {
    Form4& f = openStill();
    enterLevel(f, QStringLiteral("x"));
    t.dialogs.expect(QStringLiteral("Enter number from 1 to 500"));
    // The level "x" is refused first, so leaving is tried from the form's refused state.
    drive::click(f.Command2);
    leave(f);
    EXPECT_TRUE(t->forms.get<frmExamen>().isVisible());
    EXPECT_FALSE(t->forms.isLoaded<Form4>());
    EXPECT_FALSE(t->forms.isLoaded<startExamen>());
    // Leaving brings back only the exam menu. The main menu, hidden on the way in, stays hidden.
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());
}

TEST_P(ExamSetupBackTest, AFreshVisitAfterAnExamLeadsBackToTheExamMenu) {
    Form4& first = openStill();
    enterLevel(first, QStringLiteral("1"));
    drive::click(first.Command2);
    t.clock.advance(1000);
    ASSERT_TRUE(t->forms.isLoaded<startExamen>());
    // The run is hidden and Form4 shown again, as a pupil returning for another exam would see it.
    t->dispatch([this] {
        t->forms.get<startExamen>().hide();
        t->forms.get<Form4>().show();
    });
    drive::settle();
    // The first Form4 was unloaded when the run started, so this is a freshly loaded form, and its
    // back word must be on show again.
    Form4& again = t->forms.get<Form4>();
    EXPECT_TRUE(shown(again.Label6));
    leave(again);
    EXPECT_TRUE(t->forms.get<frmExamen>().isVisible());
    EXPECT_FALSE(t->forms.get<startExamen>().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, ExamSetupBackTest,
                         ::testing::Values(Way::BackWord, Way::BackArea, Way::CloseBox), wayName);

TEST_F(ExamSetupTest, TakesTheMenusLookAndLightsTheBackArea) {
    Form4& f = open();
    Form5& menu = t->forms.get<Form5>();
    EXPECT_EQ(f.caption(), "Pelorin - Exam");
    // The icon and picture are compared by cache key, so both forms share the same images. The
    // mouse icon is compared by its pixels.
    EXPECT_EQ(f.icon().cacheKey(), menu.icon().cacheKey());
    EXPECT_EQ(f.picture().cacheKey(), menu.picture().cacheKey());
    EXPECT_EQ(f.mouseIcon().pixmap().toImage(), menu.mouseIcon().pixmap().toImage());

    // Hovering inside the back area colours it (255, 128, 128) and sets the custom pointer.
    drive::move(f, 1800, 5700);
    EXPECT_EQ(f.Shape3.fillColor(), QColor(255, 128, 128));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Custom);
    // At x 1755 the pointer lies on the area's border, which counts as outside: the colour returns
    // to (255, 192, 192) and the arrow comes back.
    drive::move(f, 1755, 5700);  // on the border: outside
    EXPECT_EQ(f.Shape3.fillColor(), QColor(255, 192, 192));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Arrow);
}

// The name box holds 18 letters of any alphabet without scrolling the first ones out of sight.
TEST_F(ExamSetupTest, TheNameBoxShowsALongNameWhole) {
    Form4& f = open({{"Animat_OFF", "1"}});
    // The names are 18 characters each, in Latin, Cyrillic and Greek script.
    for (const char* name : {"Alexandra Johanson", "Александра Петрова", "Αλεξάνδρα Παπαδάκη"}) {
        f.Text1.setText(QString::fromUtf8(name));
        EXPECT_TRUE(showsWhole(f.Text1)) << name;
    }
}

}  // namespace

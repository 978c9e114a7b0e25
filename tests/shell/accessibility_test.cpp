// What a screen reader finds and can do: windows are frames named by their captions; every label
// button, the Exam oval, the chooser's discs and the welcome title are buttons named as they
// read, and pressing one runs what a click runs, after the press has returned; answer boxes are
// named by their examples, Options' boxes by their labels; the results read row by row; marks
// and new tasks are announced; nothing hidden keeps the focus.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <filesystem>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "exam/exam_setup.h"
#include "exam/results_screen.h"
#include "practice/education_screen.h"
#include "practice/figure_chooser.h"
#include "practice/hint_window.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/screen_reader_log.h"
#include "support/stored_results.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Depth first through the window's accessible tree, as a screen reader walks it; only what is
// on show counts.
QAccessibleInterface* findNode(QAccessibleInterface* node, QAccessible::Role role,
                               const QString& name) {
    // An invisible node ends its whole branch, so a matching child under a hidden parent is never
    // found; a null interface ends the branch the same way.
    if (node == nullptr || node->state().invisible) {
        return nullptr;
    }
    // Role and name must both match exactly. The first match in depth-first order wins, so if two
    // controls share a name, the one earlier among its parent's children is returned.
    if (node->role() == role && node->text(QAccessible::Name) == name) {
        return node;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = findNode(node->child(i), role, name)) {
            return found;
        }
    }
    return nullptr;
}

// The walk starts at the window's own interface. The result is null when no visible node matches,
// so callers assert on it before they use it.
QAccessibleInterface* find(QWidget& window, QAccessible::Role role, const QString& name) {
    return findNode(QAccessible::queryAccessibleInterface(&window), role, name);
}

void press(QAccessibleInterface* button) {
    // These ASSERTs return from this helper only: the calling test is marked failed but goes on,
    // so later checks in the caller may report failures too.
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    // A button must offer the standard press action by name, as a screen reader looks for it, and
    // not merely have an action interface.
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Settling after the action lets work the press queued run, so the caller's checks see what a
    // click would have done.
    drive::settle();
}

template <class Screen>
bool isShown(App& app) {
    // isLoaded is checked first, so a form never loaded counts as not shown.
    return app.forms.isLoaded<Screen>() && app.forms.get<Screen>().isVisible();
}

// The test case name comes from name, the accessible name searched for comes from reads, and
// opened is the check run on the app after the press.
struct MenuButton {
    const char* name;
    const char* reads;
    bool (*opened)(App&);
};

// Tests and Education both expect frmNumber, the figure chooser. The title's case name is a single
// word because its reading has spaces and punctuation.
const MenuButton kMenuButtons[] = {
    {"Tests", "Tests", isShown<frmNumber>},
    {"Education", "Education", isShown<frmNumber>},
    {"Options", "Options", isShown<Options>},
    {"Help", "Help", isShown<frmHint>},
    {"Exam", "Exam", isShown<frmExamen>},
    {"WelcomeTitle", "Welcome to Your Personal Pelorin!", isShown<frmAbout>},
};

class MainMenuButtonTest : public ::testing::TestWithParam<MenuButton> {
  protected:
    // The menu is shown and settled before it is returned, so its accessible tree holds visible
    // nodes when find walks it.
    Form5& menu() {
        Form5& form = t->forms.get<Form5>();
        form.show();
        drive::settle();
        return form;
    }
    TestApp t;
};

TEST_P(MainMenuButtonTest, IsAButtonNamedAsItReadsAndPressingItOpensItsScreen) {
    // The expected reading is turned into a QString from UTF-8 before the exact name match.
    QAccessibleInterface* button =
        find(menu(), QAccessible::Button, QString::fromUtf8(GetParam().reads));
    ASSERT_NE(button, nullptr) << "no button " << GetParam().reads;
    press(button);
    EXPECT_TRUE(GetParam().opened(t.app()));
}

// CaseName is given as the name generator for the parameterised cases.
INSTANTIATE_TEST_SUITE_P(MainMenu, MainMenuButtonTest, ::testing::ValuesIn(kMenuButtons),
                         CaseName());

// Orca waits for a press to return: the question must come after it, not inside it.
TEST(MainMenuAccessibilityTest, APressOnExitReturnsBeforeTheQuestionIsAsked) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    QAccessibleInterface* exit = find(menu, QAccessible::Button, QStringLiteral("Exit"));
    ASSERT_NE(exit, nullptr);
    // The expected question and its Cancel answer are registered before the press, so the dialog
    // is answered when it appears.
    t.dialogs.expect(QStringLiteral("Are you sure you want exit?"), MsgResult::Cancel);
    // doAction is called directly rather than through press, because press settles at once and
    // would hide whether the question was asked inside the call.
    exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The dialog list is still empty right after doAction returns, which shows the question was
    // deferred.
    EXPECT_TRUE(t.dialogs.shown().empty()) << "the question was asked inside the press";
    // Settling now lets the deferred question run; it must be asked exactly once.
    drive::settle();
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
    // The Cancel answer leaves the menu open.
    EXPECT_TRUE(menu.isVisible());
}

TEST(MainMenuAccessibilityTest, TheMenuIsAFrameNamedByItsCaption) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    // The name is compared exactly, so the trailing space in the caption is part of it.
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Pelorin "));
}

TEST(MainMenuAccessibilityTest, TheWelcomeTitleSaysWhereItLeads) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    QAccessibleInterface* title =
        find(menu, QAccessible::Button, QStringLiteral("Welcome to Your Personal Pelorin!"));
    ASSERT_NE(title, nullptr);
    // The name stays as the title reads; where the button leads is given in the description.
    EXPECT_EQ(title->text(QAccessible::Description), QStringLiteral("Opens About Pelorin"));
}

TEST(MainMenuAccessibilityTest, ExitAsksTheCloseQuestion) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    t.dialogs.expect(QStringLiteral("Are you sure you want exit?"), MsgResult::Cancel);
    // press settles, so the question has been asked by the time the count is checked.
    press(find(menu, QAccessible::Button, QStringLiteral("Exit")));
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
    EXPECT_TRUE(menu.isVisible());
}

// Behind the About box the menu refuses input; a screen reader's press is input too.
TEST(MainMenuAccessibilityTest, APressIsRefusedWhileTheAboutBoxIsOpen) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    // The About box is shown over the menu before the menu's tree is searched.
    t->forms.get<frmAbout>().show();
    drive::settle();
    QAccessibleInterface* tests = find(menu, QAccessible::Button, QStringLiteral("Tests"));
    ASSERT_NE(tests, nullptr);
    // The button is still found and named, but it reports disabled.
    EXPECT_TRUE(tests->state().disabled);
    // The press is sent although the button is disabled, to check that it has no effect.
    tests->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
    // The chooser must not even be loaded, not just hidden.
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
    EXPECT_TRUE(menu.isVisible());
}

TEST(MainMenuAccessibilityTest, PlainTextStaysText) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    // The prompt must be found as text and must not also be exposed as a button.
    EXPECT_NE(find(menu, QAccessible::StaticText, QStringLiteral("Please choose the task")),
              nullptr);
    EXPECT_EQ(find(menu, QAccessible::Button, QStringLiteral("Please choose the task")), nullptr);
}

struct DiscCase {
    const char* name;
    const char* reads;
    // figure is the CurrentFigure the disc should set; the All table disc expects 0.
    std::uint8_t figure;
};

class ChooserDiscTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(ChooserDiscTest, IsAButtonNamedAfterItsFigureThatChoosesIt) {
    TestApp t;
    // Digits are queued for the examples that the screen opened by the disc draws.
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    t->dispatch([&] {
        // Practice mode 1 is set before the chooser shows, and the menu is hidden in the same
        // dispatched step.
        t->module1.PracticeMode = 1;
        t->forms.get<frmNumber>().show();
        menu.hide();
    });
    drive::settle();
    press(
        find(t->forms.get<frmNumber>(), QAccessible::Button, QString::fromUtf8(GetParam().reads)));
    // The chosen figure is checked first, then that the Tests screen Form1 is on show.
    EXPECT_EQ(t->module1.CurrentFigure, GetParam().figure);
    EXPECT_TRUE(isShown<Form1>(t.app()));
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserDiscTest,
                         ::testing::Values(DiscCase{"Two", "2", 2}, DiscCase{"Five", "5", 5},
                                           DiscCase{"Nine", "9", 9},
                                           DiscCase{"AllTable", "All table", 0}),
                         CaseName());

class TestsScreenAccessibilityTest : public ::testing::Test {
  protected:
    // Figure 7 with digits 8, 3, 2 gives the examples 7 times 8, 7 times 3 and 7 times 2 that the
    // boxes are named by.
    Form1& open() {
        storeDontAsk(t.registryFile());
        t->module1.CurrentFigure = 7;
        t.random.appendDigits({8, 3, 2});
        t->forms.get<Form5>().show();
        // The menu is hidden through dispatch before the Tests screen is shown.
        t->dispatch([this] { t->forms.get<Form5>().hide(); });
        Form1& screen = t->forms.get<Form1>();
        screen.show();
        drive::settle();
        return screen;
    }
    TestApp t;
    // Declared after t, so it is built after the app. It hears what follows from then on, which is
    // why the focus test expects the menu's prompt first.
    ScreenReaderLog log;
};

// What is announced is heard only from an active window; where windows are not activated the
// rest of a test cannot be seen.
#define SKIP_WITHOUT_ACTIVATION()            \
    if (!platformActivatesWindows()) {       \
        GTEST_SKIP() << kNoWindowActivation; \
    }

TEST_F(TestsScreenAccessibilityTest, TheAnswerBoxesAreNamedAndTheMarksReadAsRightOrWrong) {
    // The answer boxes start named 7 times 8, 7 times 3 and 7 times 2.
    Form1& screen = open();
    for (const char* box : {"7 times 8", "7 times 3", "7 times 2"}) {
        EXPECT_NE(find(screen, QAccessible::EditableText, QString::fromUtf8(box)), nullptr) << box;
    }
    // 56 is right for 7 times 8, 20 is wrong for 7 times 3 (it is 21), and 14 is right for 7 times
    // 2.
    screen.Text1.setText(QStringLiteral("56"));
    screen.Text2.setText(QStringLiteral("20"));
    screen.Text3.setText(QStringLiteral("14"));
    press(find(screen, QAccessible::Button, QStringLiteral("Check")));
    // After checking, the label button reads Next, which the later find relies on.
    EXPECT_EQ(screen.Label11.caption(), QStringLiteral("Next"));
    EXPECT_NE(find(screen, QAccessible::Graphic, QStringLiteral("right")), nullptr);
    // The search starts at Label8 itself, so the mark for the second box must read as text with
    // the right product.
    EXPECT_NE(find(screen.Label8, QAccessible::StaticText, QStringLiteral("wrong, 21")), nullptr);
    EXPECT_NE(find(screen, QAccessible::Button, QStringLiteral("Next")), nullptr);
    // The checks above do not need an active window, so they run on every platform; only the
    // announcement check is skipped.
    SKIP_WITHOUT_ACTIVATION();
    EXPECT_EQ(
        log.announcements(),
        QStringList{QStringLiteral("7 times 8: right. 7 times 3: wrong, 21. 7 times 2: right.")});
}

TEST_F(TestsScreenAccessibilityTest, NextRenamesTheBoxesAndAnnouncesTheNewExamples) {
    Form1& screen = open();
    // The focus is put where the last answer was typed, so the test can see that Next moves it to
    // the first box.
    ASSERT_TRUE(screen.Text3.setFocusTo());  // where the last answer was typed
    drive::settle();
    screen.Text1.setText(QStringLiteral("56"));
    screen.Text2.setText(QStringLiteral("21"));
    screen.Text3.setText(QStringLiteral("14"));
    press(find(screen, QAccessible::Button, QStringLiteral("Check")));
    // These digits are queued after Check and before Next, so the new examples are 7 times 4, 7
    // times 9 and 7 times 5.
    t.random.appendDigits({4, 9, 5});
    press(find(screen, QAccessible::Button, QStringLiteral("Next")));
    // The boxes carry their new names as soon as Next returns.
    EXPECT_EQ(screen.Text1.accessibleName(), QStringLiteral("7 times 4"));
    EXPECT_EQ(screen.Text3.accessibleName(), QStringLiteral("7 times 5"));
    SKIP_WITHOUT_ACTIVATION();
    // The first box is named as it takes the focus, then the new examples are told.
    EXPECT_EQ(log.heard().mid(log.heard().size() - 2),
              (QStringList{QStringLiteral("focus: 7 times 4"),
                           QStringLiteral("announce: New examples: 7 times 4, 7 times 9, "
                                          "7 times 5.")}));
}

TEST_F(TestsScreenAccessibilityTest, EachBoxIsNamedByItsExampleAsTheFocusEntersIt) {
    SKIP_WITHOUT_ACTIVATION();
    Form1& screen = open();
    // Typing starts in the first box, where the screen opens with the focus.
    drive::type(screen, QStringLiteral("56"));
    drive::key(screen, Qt::Key_Tab);
    // By the expected focus list, the space after 21 carries the focus on to the third box, so
    // Shift+Tab returns to the second.
    drive::type(screen, QStringLiteral("21 "));
    drive::key(screen, Qt::Key_Tab, Qt::ShiftModifier);
    // The menu's prompt was read as the menu opened.
    EXPECT_EQ(log.focused(),
              (QStringList{QStringLiteral("Please choose the task"), QStringLiteral("7 times 8"),
                           QStringLiteral("7 times 3"), QStringLiteral("7 times 2"),
                           QStringLiteral("7 times 3")}));
    // Coming back to the second box emptied the 21 typed there.
    EXPECT_EQ(screen.Text2.text(), QString()) << "GotFocus emptied the box";
}

// After the message that an answer is no number, the reader says which box holds it; the
// focus stays where it was.
TEST_F(TestsScreenAccessibilityTest, TheBoxThatIsNoNumberIsNamedAfterTheMessage) {
    SKIP_WITHOUT_ACTIVATION();
    Form1& screen = open();
    screen.Text1.setText(QStringLiteral("56"));
    // 2l ends in a letter, so it is no number and checking stops at the second box.
    screen.Text2.setText(QStringLiteral("2l"));
    screen.Text3.setText(QStringLiteral("14"));
    // Earlier focus events are dropped, so only speech caused by the Check press is compared.
    log.clear();
    t.dialogs.expect(QStringLiteral("Enter number please"));
    press(find(screen, QAccessible::Button, QStringLiteral("Check")));
    drive::settle();
    // The expected message must have been shown and answered.
    EXPECT_TRUE(t.dialogs.allAnswered());
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("7 times 3: not a number.")});
    // The label button still reads Check, so no answer was marked.
    EXPECT_EQ(screen.Label11.caption(), QStringLiteral("Check"));
}

// Coming back to an answer empties its box, as it always did, and now says so; the question
// marks of new examples go without a word.
TEST_F(TestsScreenAccessibilityTest, AnAnswerEmptiedByComingBackToItIsSaid) {
    SKIP_WITHOUT_ACTIVATION();
    Form1& screen = open();
    // Tabbing from 56 into the second box clears its question marks without any announcement.
    drive::type(screen, QStringLiteral("56"));
    drive::key(screen, Qt::Key_Tab);
    EXPECT_EQ(screen.Text2.text(), QString());
    EXPECT_TRUE(log.announcements().isEmpty()) << "the question marks are no answer";
    // Going back to the first box empties the 56 typed there, and that clearing is announced.
    drive::key(screen, Qt::Key_Tab, Qt::ShiftModifier);
    drive::settle();
    EXPECT_EQ(screen.Text1.text(), QString());
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("7 times 8: answer cleared.")});
}

class ExamRunAccessibilityTest : public ::testing::Test {
  protected:
    startExamen& start(std::int16_t level) {
        // The first task draws the first factors, then the second ones.
        t.random.appendDigits({3, 7, 9, 4, 8, 6});
        t->module1.PupilName = "Anna";
        // The level sets the number of tasks: level 2 gives the two tasks shown as 1/2 and Task 2
        // of 2, and level 1 ends after the first task with the mark.
        t->module1.ExamLevel = level;
        t->forms.get<Form5>().show();
        t->dispatch([this] { t->forms.get<Form5>().hide(); });
        startExamen& run = t->forms.get<startExamen>();
        run.show();
        drive::settle();
        return run;
    }

    // Fills the three boxes in order and presses Next, which settles.
    void answer(startExamen& run, const char* a, const char* b, const char* c) {
        run.Text1.setText(QString::fromUtf8(a));
        run.Text2.setText(QString::fromUtf8(b));
        run.Text3.setText(QString::fromUtf8(c));
        press(find(run, QAccessible::Button, QStringLiteral("Next")));
    }

    TestApp t;
    ScreenReaderLog log;
};

TEST_F(ExamRunAccessibilityTest, TheBoxesAreNamedByTheirExamplesAndANewTaskIsAnnounced) {
    startExamen& run = start(2);
    EXPECT_NE(find(run, QAccessible::EditableText, QStringLiteral("3 times 4")), nullptr);
    EXPECT_NE(find(run, QAccessible::EditableText, QStringLiteral("9 times 6")), nullptr);
    // The digits for the second task are queued before Next; the expected names show them as 2
    // times 5, 6 times 6 and 8 times 9.
    t.random.appendDigits({2, 5, 6, 6, 8, 9});
    ASSERT_TRUE(run.Text3.setFocusTo());
    drive::settle();
    log.clear();
    // 12, 56 and 54 are the right products for the first task.
    answer(run, "12", "56", "54");
    EXPECT_EQ(run.Text2.accessibleName(), QStringLiteral("6 times 6"));
    SKIP_WITHOUT_ACTIVATION();
    // The first box takes the focus already named after its new example.
    EXPECT_EQ(log.heard(),
              (QStringList{QStringLiteral("focus: 2 times 5"),
                           QStringLiteral("announce: Task 2 of 2: 2 times 5, 6 times 6, "
                                          "8 times 9.")}));
}

TEST_F(ExamRunAccessibilityTest, TheBoxThatIsNoNumberIsNamedAfterTheMessage) {
    SKIP_WITHOUT_ACTIVATION();
    startExamen& run = start(2);
    log.clear();
    t.dialogs.expect(QStringLiteral("Input number please!"));
    // The third answer is left empty, so the message names 9 times 6.
    answer(run, "12", "56", "");
    drive::settle();
    EXPECT_TRUE(t.dialogs.allAnswered());
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("9 times 6: not a number.")});
    // The counter still reads 1/2, so the task did not advance.
    EXPECT_EQ(run.Label9.caption(), QStringLiteral("1/2"));
}

TEST_F(ExamRunAccessibilityTest, AnAnswerEmptiedByComingBackToItIsSaid) {
    SKIP_WITHOUT_ACTIVATION();
    startExamen& run = start(2);
    ASSERT_TRUE(run.Text1.setFocusTo());
    drive::settle();
    drive::type(run, QStringLiteral("12"));
    drive::key(run, Qt::Key_Tab);
    // 63 goes into the 7 times 8 box; only the first box's clearing is expected on going back.
    drive::type(run, QStringLiteral("63"));
    log.clear();
    drive::key(run, Qt::Key_Tab, Qt::ShiftModifier);
    drive::settle();
    EXPECT_EQ(run.Text1.text(), QString());
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("3 times 4: answer cleared.")});
}

// The result view starts the reader again at its first text, says what the window now is, and
// says each of its sentences once.
TEST_F(ExamRunAccessibilityTest, TheResultViewTakesTheFocusAndTheMarkIsAnnounced) {
    startExamen& run = start(1);
    ASSERT_TRUE(run.Text3.setFocusTo());
    drive::settle();
    log.clear();
    // At level 1, three right answers end the exam with mark 10 of 10.
    answer(run, "12", "56", "54");
    drive::settle();
    ASSERT_TRUE(run.lblMark.isVisible());
    for (TextBox* box : {&run.Text1, &run.Text2, &run.Text3}) {
        // No answer box may keep the focus, whether seen through the widget or through its
        // accessible state.
        EXPECT_FALSE(box->hasFocus()) << box->accessibleName().toStdString();
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(box)->state().focused);
    }
    // The focus moves to Label12, whose text is the first one heard.
    EXPECT_EQ(QApplication::focusWidget(), &run.Label12);
    const QString description =
        QAccessible::queryAccessibleInterface(&run)->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(QStringLiteral("The exam's result.")))
        << description.toStdString();
    // The description opens on the result and must not still describe the products.
    EXPECT_FALSE(description.contains(QStringLiteral("products"))) << description.toStdString();
    SKIP_WITHOUT_ACTIVATION();
    EXPECT_EQ(log.heard(),
              (QStringList{QStringLiteral("focus: Congratulations!"),
                           QStringLiteral("announce: Anna passed Exam! Mark 10 (from 10)")}));
}

// A label button that is not on show cannot be pressed, by a stale reference either.
TEST_F(ExamRunAccessibilityTest, AHiddenButtonIgnoresAPress) {
    startExamen& run = start(2);
    // Label15 is the Menu button, hidden while the tasks are on show.
    ASSERT_FALSE(run.Label15.isVisible());
    // The interface is taken straight from the widget, since find skips invisible nodes; this
    // stands for a reference a reader kept from before.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&run.Label15);
    menu->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
    EXPECT_TRUE(run.isVisible());
    // The main menu stays hidden, so the press did nothing.
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());
}

TEST(OptionsAccessibilityTest, BoxesAndArrowsReadAsTheLabelBesideThem) {
    TestApp t;
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    const std::pair<QWidget*, Label*> named[] = {
        {&options.Text3, &options.Label1}, {&options.HScroll1, &options.Label1},
        {&options.Text1, &options.Label4}, {&options.HScroll2, &options.Label4},
        {&options.Text2, &options.Label3}, {&options.HScroll3, &options.Label3},
    };
    for (const auto& [control, label] : named) {
        // The label's caption is read at check time, so the test follows whatever the label shows.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
                  label->caption())
            << control->metaObject()->className();
    }
}

// A reader drops the last character of a box, so a one-digit value is only heard whole in the
// window's description, which follows the values as they change.
struct SettingsSaidCase {
    // stored is written to the settings file before Options opens; change is optional; said is the
    // expected start of the description.
    const char* name;
    std::vector<StoredValue> stored;
    std::function<void(Options&)> change;
    const char* said;
};

const SettingsSaidCase kSettingsSaid[] = {
    {"Defaults", {}, {}, "Time for next sum, 3 seconds. Work with all table. Minimum level, 1."},
    {"Stored",
     {{"Learn_Time", "7"}, {"Test_Number", "5"}, {"Exam_min", "50"}},
     {},
     "Time for next sum, 7 seconds. Work with a certain figure, 5. Minimum level, 50."},
    {"StepsFollowed",
     {{"Learn_Time", "7"}, {"Test_Number", "5"}},
     [](Options& o) {
         // The scroll bars set 8 seconds, figure 9 and level 20, and the description must show
         // them without a settings reload.
         o.HScroll1.setValue(8);
         o.HScroll2.setValue(9);
         o.HScroll3.setValue(20);
     },
     "Time for next sum, 8 seconds. Work with a certain figure, 9. Minimum level, 20."},
    {"BackToAllTheTable",
     {{"Test_Number", "5"}},
     [](Options& o) { drive::click(o.Option1); },
     "Time for next sum, 3 seconds. Work with all table. Minimum level, 1."},
};

class OptionsSaidTest : public ::testing::TestWithParam<SettingsSaidCase> {};

TEST_P(OptionsSaidTest, TheDescriptionGivesEachValueWhole) {
    TestApp t;
    // Settings are written before the form is fetched, so it starts from them.
    storeSettings(t.registryFile(), GetParam().stored);
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    // An empty std::function tests false, so cases given {} skip the change.
    if (GetParam().change) {
        GetParam().change(options);
        drive::settle();
    }
    const QString description =
        QAccessible::queryAccessibleInterface(&options)->text(QAccessible::Description);
    // Only the start is compared; text after the three values may vary.
    EXPECT_TRUE(description.startsWith(QString::fromUtf8(GetParam().said)))
        << description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsSaidTest, ::testing::ValuesIn(kSettingsSaid), CaseName());

// Depth first, as a screen reader reads: the texts of the results screen in order, without
// what it passes over.
void collectTexts(QAccessibleInterface* node, QStringList& texts) {
    // A hidden node drops its whole subtree, like the walk in findNode.
    if (node->state().invisible) {
        return;
    }
    // Text nodes add their names in reading order; nodes of other roles add only through their
    // children.
    if (node->role() == QAccessible::StaticText) {
        texts << node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectTexts(node->child(i), texts);
    }
}

TEST(ResultsAccessibilityTest, TheTableReadsRowByRow) {
    TestApp t;
    // Two results are stored before the screen opens; the expected rows show them by pupil with
    // mark 8 and mark 6.
    storeTwoResults(t);
    frmResults& results = t->forms.get<frmResults>();
    results.show();
    drive::settle();
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(&results), texts);
    // The title and the four headers come first, then one sentence per record that joins each
    // header with its value, then the first empty row's text.
    const QStringList start{QStringLiteral("The last 10 results of the exams"),
                            QStringLiteral("Name"),
                            QStringLiteral("Mark"),
                            QStringLiteral("Level"),
                            QStringLiteral("Date"),
                            QStringLiteral("Name Anna, Mark 8, Level 5, Date 1.2.2024"),
                            QStringLiteral("Name Boris, Mark 6, Level 5, Date 1.2.2024"),
                            QStringLiteral("--")};
    EXPECT_EQ(texts.mid(0, start.size()), start);
    // A single mark cell's description names its column.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(&results.Mark(2))->text(QAccessible::Description),
        QStringLiteral("Mark"));
}

// A label button out of sight cannot be pressed by a screen reader: the exam run's Menu lies
// hidden under the tasks until the mark shows.
TEST(HiddenButtonAccessibilityTest, APressOnAButtonThatIsNotVisibleDoesNothing) {
    TestApp t;
    t->module1.ExamLevel = 1;
    t->module1.PupilName = "Ann";
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    t->forms.get<Form5>().show();
    t->dispatch([&t] { t->forms.get<Form5>().hide(); });
    startExamen& run = t->forms.get<startExamen>();
    run.show();
    drive::settle();
    // isHidden checks the button's own flag, so it proves the button itself is hidden and not just
    // its window.
    ASSERT_TRUE(run.Label15.isHidden());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&run.Label15);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->actionInterface(), nullptr);
    // The press goes through although the button is hidden, and it must change nothing.
    menu->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
    EXPECT_TRUE(t->forms.isLoaded<startExamen>());
    EXPECT_TRUE(run.isVisible());
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());

    // Once the mark shows, the same press leads to the menu.
    for (TextBox* box : {&run.Text1, &run.Text2, &run.Text3}) {
        // Any answers end the only task at level 1, so Next shows the mark and the Menu button.
        box->setText(QStringLiteral("6"));
    }
    press(find(run, QAccessible::Button, QStringLiteral("Next")));
    ASSERT_FALSE(run.Label15.isHidden());
    // press asserts the action exists and settles, so the menu has been shown and the run unloaded
    // before the checks.
    press(QAccessible::queryAccessibleInterface(&run.Label15));
    EXPECT_TRUE(t->forms.get<Form5>().isVisible());
    EXPECT_FALSE(t->forms.isLoaded<startExamen>());
}

class EducationAccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp means the test body does not run either.
        SKIP_WITHOUT_ACTIVATION();
        storeDontAsk(t.registryFile());
        t->module1.CurrentFigure = 7;
        // The announcements name 8, 3, 2 and then 4, 9, 5 from these digits as factors of 7.
        t.random.appendDigits({2, 3, 4, 8, 3, 2, 4, 9, 5});
        t->forms.get<Form5>().show();
        t->dispatch([this] {
            t->forms.get<Form2>().show();
            t->forms.get<Form5>().hide();
        });
        drive::settle();
        // Speech from opening the screen is dropped, so tests compare only what comes after.
        log.clear();
    }

    Form2& screen() { return t->forms.get<Form2>(); }

    TestApp t;
    ScreenReaderLog log;
};

// The default pace is 3 seconds: a product every 3 seconds, new examples at 12.
TEST_F(EducationAccessibilityTest, EachProductIsSpokenWithItsExampleAndThenTheNewExamples) {
    // Four steps of 3000 ms reach 12 seconds: products at 3, 6 and 9 seconds, then new examples at
    // 12.
    for (int step = 0; step < 4; ++step) {
        t.clock.advance(3000);
        drive::settle();
    }
    EXPECT_EQ(
        log.announcements(),
        (QStringList{QStringLiteral("7 times 8 equals 56."), QStringLiteral("7 times 3 equals 21."),
                     QStringLiteral("7 times 2 equals 14."),
                     QStringLiteral("New examples: 7 times 4, 7 times 9, 7 times 5.")}));
}

TEST_F(EducationAccessibilityTest, PauseSaysItsStateAndARewrittenProductIsNotSpokenAgain) {
    t.clock.advance(4000);  // the first product is out
    drive::settle();
    // P pauses, and the pause is announced.
    drive::key(screen(), Qt::Key_P);
    t.clock.advance(3000);  // written again while paused
    // A second P ends the pause; the product written during the pause is not spoken again.
    drive::key(screen(), Qt::Key_P);
    drive::settle();
    EXPECT_EQ(log.announcements(),
              (QStringList{QStringLiteral("7 times 8 equals 56."), QStringLiteral("PAUSE."),
                           QStringLiteral("Pause over.")}));
}

TEST(HelpAccessibilityTest, RowsReadAsSentencesAndANewFigureIsAnnounced) {
    TestApp t;
    frmHint& help = t->forms.get<frmHint>();
    help.show();
    drive::settle();
    // Each row reads as a whole sentence, and its product alone is not a separate text.
    EXPECT_NE(find(help, QAccessible::StaticText, QStringLiteral("2 times 3 equals 6")), nullptr);
    EXPECT_EQ(find(help, QAccessible::StaticText, QStringLiteral("6")), nullptr)
        << "the product is read with its row, not on its own";
    EXPECT_NE(find(help, QAccessible::ScrollBar, QStringLiteral("Figure")), nullptr);
    // The log is made here, so only speech from the figure change onward counts.
    ScreenReaderLog log;
    help.HScroll1.setValue(3);
    drive::settle();
    // The window's name reads the table's figure in words, while the caption shows the short form
    // checked next.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&help)->text(QAccessible::Name),
              QStringLiteral("Help: the table of 3"));
    EXPECT_EQ(help.caption(), QStringLiteral("3*"));
    EXPECT_NE(find(help, QAccessible::StaticText, QStringLiteral("3 times 10 equals 30")), nullptr);
    SKIP_WITHOUT_ACTIVATION();
    // The new table is announced once, from its title through all ten rows.
    ASSERT_EQ(log.announcements().size(), 1);
    EXPECT_TRUE(log.announcements().front().startsWith(
        QStringLiteral("Help: the table of 3. 3 times 1 equals 3. 3 times 2 equals 6.")));
    EXPECT_TRUE(log.announcements().front().endsWith(QStringLiteral("3 times 10 equals 30.")));
}

TEST(ExamSetupAccessibilityTest, TheLevelItRevealsAndGoodLuckAreSpoken) {
    SKIP_WITHOUT_ACTIVATION();
    TestApp t;
    // Animat_OFF is stored as 1 before the setup screen opens.
    storeSettings(t.registryFile(), {{"Animat_OFF", "1"}});
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    t->forms.get<Form5>().show();
    t->dispatch([&t] {
        t->forms.get<Form4>().show();
        t->forms.get<Form5>().hide();
    });
    drive::settle();
    Form4& setup = t->forms.get<Form4>();
    ASSERT_TRUE(setup.Text1.setFocusTo());
    drive::settle();
    ScreenReaderLog log;
    // Return in the first box moves the focus to the level and announces what it reveals.
    drive::key(setup, Qt::Key_Return);
    EXPECT_EQ(log.heard(), (QStringList{QStringLiteral("focus: Level of complexity"),
                                        QStringLiteral("announce: ") + setup.Label3.caption() +
                                            QLatin1Char(' ') + setup.Label4.caption().trimmed()}));
    log.clear();
    // A second Return announces only Good Luck!.
    drive::key(setup, Qt::Key_Return);
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("Good Luck!")});
}

TEST(ResultsAccessibilityTest, ARowIsReadWithItsHeadersAndTabGoesFromRowToRow) {
    SKIP_WITHOUT_ACTIVATION();
    TestApp t;
    storeTwoResults(t);
    frmResults& results = t->forms.get<frmResults>();
    results.show();
    drive::settle();
    // The screen opens with the focus on its title.
    EXPECT_EQ(QApplication::focusWidget(), &results.Label4) << "it opens on its title";
    drive::key(results, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &results.UName(1));
    drive::key(results, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &results.UName(2));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&results.UName(2))->text(QAccessible::Name),
              QStringLiteral("Name Boris, Mark 6, Level 5, Date 1.2.2024"));
    drive::key(results, Qt::Key_Tab);
    // Tab skips the rows that have no record and goes on to Label2.
    EXPECT_EQ(QApplication::focusWidget(), &results.Label2) << "rows without a record are passed";
    drive::key(results, Qt::Key_Tab);
    // From Label2, Tab goes back to the first row.
    EXPECT_EQ(QApplication::focusWidget(), &results.UName(1));
}

TEST(ResultsAccessibilityTest, WithoutResultsTabGoesFromTheTitleToMenu) {
    SKIP_WITHOUT_ACTIVATION();
    TestApp t;
    frmResults& results = t->forms.get<frmResults>();
    results.show();
    drive::settle();
    EXPECT_EQ(QApplication::focusWidget(), &results.Label4);
    drive::key(results, Qt::Key_Tab);
    // With no records, Tab passes every row and goes straight from the title to Label2.
    EXPECT_EQ(QApplication::focusWidget(), &results.Label2);
}

TEST(AboutAccessibilityTest, TheMakersNameReadsAsAWordWhileItShowsSpacedOut) {
    TestApp t;
    frmAbout& about = t->forms.get<frmAbout>();
    // The caption shows the letters spaced out, while the accessible name joins them into one
    // word.
    EXPECT_EQ(about.Label1.caption(), QStringLiteral("T u m b l e r o o t"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&about.Label1)->text(QAccessible::Name),
              QStringLiteral("Tumbleroot"));
}

}  // namespace

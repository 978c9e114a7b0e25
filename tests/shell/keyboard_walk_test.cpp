// Every screen by keyboard alone: from the main menu to each screen, through its controls in
// order, each button pressed by Enter and by Space, and back by Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <vector>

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
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Expected as the question on Escape from the Tests, Education and exam menu screens, and on their
// Menu buttons; each of these cases answers it with Ok on Escape or with Cancel on the button.
const QString kExitToMenu = QStringLiteral("Are you sure you want exit to menu?");
// Asked by the main menu's Exit button, by Escape on the main menu, and by the exam run's stop
// button; every case here answers Cancel, so the program keeps running.
const QString kExit = QStringLiteral("Are you sure you want exit?");

using Widgets = std::vector<QWidget*>;

// The main menu's buttons in the keyboard's order.
Widgets menuOrder(Form5& m) {
    // The index into this list is the menuButton of kScreens and the argument of openFromMenu: 0
    // Tests, 1 Education, 2 Options, 3 the exam menu, 4 Help, 5 the exit question, 6 About.
    // Reordering it changes which screen each case opens. Label7, the prompt, is left out because
    // Tab never returns to it.
    return {&m.Label1, &m.Label2, &m.Label4, &m.Image1, &m.Label10, &m.Label11, &m.Label5};
}

// Each test builds its own fixture, so every screen, form and stored setting starts fresh.
class KeyboardWalkTest : public ::testing::Test {
  protected:
    KeyboardWalkTest() {
        // Queues 40 rounds of the digits 2 to 9, 320 values in all, so every draw is repeatable
        // and none is 0 or 1, however many tasks a walk passes through.
        for (int round = 0; round < 40; ++round) {
            t.random.appendDigits({2, 3, 4, 5, 6, 7, 8, 9});
        }
    }

    // Shows the menu only when it is hidden, so a call in the middle of a test does not disturb
    // its focus. The settle lets activation and the first focus happen before any key arrives.
    Form5& menu() {
        Form5& m = t->forms.get<Form5>();
        if (!m.isVisible()) {
            m.show();
            drive::settle();
        }
        return m;
    }

    // Tab until the widget has the focus; a widget the keyboard cannot reach fails the test.
    void tabTo(QWidget& target) {
        // Tab goes to the target's top-level window. The loop stops early once the target has the
        // focus and gives up after 30 presses, which is more than any screen here has controls.
        QWidget& window = *target.window();
        for (int i = 0; i < 30 && QApplication::focusWidget() != &target; ++i) {
            drive::key(window, Qt::Key_Tab);
        }
        // An ASSERT inside a helper only returns from the helper, so the calling test goes on
        // after the failure is recorded.
        ASSERT_EQ(QApplication::focusWidget(), &target) << "Tab never reached it";
    }

    // Opens the menu's n-th button by Tab and the given key.
    void openFromMenu(int button, Qt::Key key) {
        Form5& m = menu();
        // at() throws on an index outside menuOrder instead of reading past its end.
        tabTo(*menuOrder(m).at(static_cast<std::size_t>(button)));
        drive::key(m, key);
        // The screen opened by the key is expected to be shown and active only after the event
        // queue settles.
        drive::settle();
    }

    // The widgets Tab visits from the present focus, one round of the given length.
    static Widgets tabRound(QWidget& window, std::size_t length,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Records the focus after each Tab. A length equal to the size of the order makes one full
        // circuit, and the Shift modifier walks the same chain backwards.
        Widgets visited;
        for (std::size_t i = 0; i < length; ++i) {
            drive::key(window, Qt::Key_Tab, modifiers);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    }

    // The order as a round of Tab from the present focus visits it.
    static Widgets rotatedAfterFocus(const Widgets& order) {
        // Example: order {A, B, C} with the focus on B gives {C, A, B}, the widgets the next three
        // Tabs reach. When the focus is outside the order, on a prompt for instance, the list
        // stays as it is and the first Tab is expected to reach its first entry.
        Widgets round = order;
        const auto at = std::find(round.begin(), round.end(), QApplication::focusWidget());
        if (at != round.end()) {
            std::rotate(round.begin(), at + 1, round.end());
        }
        return round;
    }

    TestApp t;
};

TEST_F(KeyboardWalkTest, TheMainMenuTabsThroughItsButtonsAndBack) {
    Form5& m = menu();
    // Only where the platform activates windows does the shown menu get a real first focus to
    // check.
    if (platformActivatesWindows()) {
        EXPECT_EQ(m.focusWidget(), &m.Label7) << "the prompt is read first, no button focused";
    }
    // Enter and Space on the prompt must neither leave the menu nor open the Tests screen.
    drive::key(m, Qt::Key_Return);
    drive::key(m, Qt::Key_Space);
    EXPECT_TRUE(m.isVisible()) << "the prompt presses nothing";
    EXPECT_FALSE(t->forms.isLoaded<Form1>());
    const Widgets order = menuOrder(m);
    // The focus starts on Label7, which is not in the order, so the forward round matches the
    // order unrotated.
    EXPECT_EQ(tabRound(m, order.size()), order);
    // After the forward round the focus is on Label5. A backward round of seven visits the others
    // in reverse and comes back to Label5: {Label11, Label10, Image1, Label4, Label2, Label1,
    // Label5}. Label7 never appears, so it sits outside the Tab chain.
    Widgets back(order.rbegin() + 1, order.rend());
    back.push_back(order.back());
    EXPECT_EQ(tabRound(m, order.size(), Qt::ShiftModifier), back);
}

// A screen the main menu opens, walked and left by Escape.
struct ScreenCase {
    const char* name;
    int menuButton;
    Qt::Key key;
    // Maps the app to the opened screen, so screens of different types fit in one table.
    std::function<Form&(App&)> screen;
    std::function<Widgets(Form&)> order;
    // Queued with the answer Ok before Escape is pressed; when it is empty, no box at all may
    // appear.
    QString question;  // asked on Escape; empty for none
};

template <class F>
std::function<Form&(App&)> screenOf() {
    // Fetches the form of type F from the app's forms, the same way the test code reaches it after
    // opening.
    return [](App& app) -> Form& { return app.forms.get<F>(); };
}

template <class F>
std::function<Widgets(Form&)> orderOf(Widgets (*list)(F&)) {
    // The static_cast takes the form to be an F; the screen and the order of one kScreens row must
    // name the same type.
    return [list](Form& form) { return list(static_cast<F&>(form)); };
}

Widgets testsOrder(Form1& s) {
    // The three text boxes first, then Label11 and Label10, which buttonCases presses as the check
    // and menu buttons.
    return {&s.Text1, &s.Text2, &s.Text3, &s.Label11, &s.Label10};
}
Widgets educationOrder(Form2& s) {
    // Label11 is pressed as the pause button and Label10 as the menu button in buttonCases.
    return {&s.Label11, &s.Label10};
}
Widgets optionsOrder(Options& s) {
    // The option buttons are entered at the chosen one; the figure box is off with it.
    return {&s.Text3, &s.Option1, &s.Check1, &s.Check2, &s.Text2, &s.Label2, &s.Label5};
}
Widgets examMenuOrder(frmExamen& s) {
    // Label3 leads to the exam setup, Label4 to the results, and Label2 asks before returning to
    // the menu.
    return {&s.Label3, &s.Label4, &s.Label2};
}
Widgets hintOrder(frmHint& s) {
    // The scroll bar first, then Command1, which closes the window.
    return {&s.HScroll1, &s.Command1};
}
Widgets aboutOrder(frmAbout&) {
    // Empty, so the Tab round checks nothing and the About case tests only opening and leaving by
    // Escape.
    return {};
}

// The keys alternate between Return and Space, so both ways of pressing a menu button are covered.
// Menu button 5, Exit, has its own test. Options, Help and About close without a question.
const ScreenCase kScreens[] = {
    {"Tests", 0, Qt::Key_Return, screenOf<Form1>(), orderOf(testsOrder), kExitToMenu},
    {"Education", 1, Qt::Key_Space, screenOf<Form2>(), orderOf(educationOrder), kExitToMenu},
    {"Options", 2, Qt::Key_Return, screenOf<Options>(), orderOf(optionsOrder), QString()},
    {"ExamMenu", 3, Qt::Key_Space, screenOf<frmExamen>(), orderOf(examMenuOrder), kExitToMenu},
    {"Help", 4, Qt::Key_Return, screenOf<frmHint>(), orderOf(hintOrder), QString()},
    {"About", 6, Qt::Key_Space, screenOf<frmAbout>(), orderOf(aboutOrder), QString()},
};

class ScreenWalkTest : public KeyboardWalkTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenWalkTest, OpensByKeyTabsInOrderAndEscapesBackToTheMenu) {
    const ScreenCase& c = GetParam();
    // With storeDontAsk written first, menu button 0 is expected to open Form1 directly;
    // ChooserKeyTest leaves it out and gets frmNumber instead.
    storeDontAsk(t.registryFile());
    openFromMenu(c.menuButton, c.key);
    Form& screen = c.screen(t.app());
    ASSERT_TRUE(screen.isVisible());
    // Keys go to the active window, so a screen shown but not activated fails here, before the
    // order check.
    ASSERT_EQ(QApplication::activeWindow(), &screen);

    const Widgets order = c.order(screen);
    // A screen may open with the focus already on one of its controls, so the expected round
    // starts after that control.
    EXPECT_EQ(tabRound(screen, order.size()), rotatedAfterFocus(order));

    if (!c.question.isEmpty()) {
        // Queued before the key, because the question is asked while Escape is being handled.
        t.dialogs.expect(c.question, MsgResult::Ok);
    }
    const QPointer<Form> alive(&screen);  // an unloaded screen is destroyed soon after
    drive::key(screen, Qt::Key_Escape);
    drive::settle();
    EXPECT_TRUE(t.dialogs.allAnswered());
    // Catches a question asked twice, or one asked by a screen that should close silently.
    EXPECT_EQ(t.dialogs.shown().size(), c.question.isEmpty() ? 0u : 1u);
    // The screen counts as left whether it was destroyed or only hidden.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    Form5& m = menu();
    EXPECT_TRUE(m.isVisible());
    // The menu must take input again, not just be visible.
    EXPECT_TRUE(m.inputEnabled());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ScreenWalkTest, ::testing::ValuesIn(kScreens), CaseName());

TEST_F(KeyboardWalkTest, ExitAsksByEnterAndCancelKeepsTheMenu) {
    t.dialogs.expect(kExit, MsgResult::Cancel);
    // Index 5 is the Exit label; the Cancel answer must leave the menu shown and the program
    // running.
    openFromMenu(5, Qt::Key_Return);
    EXPECT_TRUE(t.dialogs.allAnswered());
    EXPECT_FALSE(t->ended());
    EXPECT_TRUE(menu().isVisible());

    t.dialogs.expect(kExit, MsgResult::Cancel);
    // Escape on the menu asks the same exit question.
    drive::key(menu(), Qt::Key_Escape);
    EXPECT_TRUE(t.dialogs.allAnswered());
}

// The chooser: its discs in the ring's order, the All table last; digits and A choose.
struct ChooserCase {
    const char* name;
    std::function<void(frmNumber&)> choose;
    // The CurrentFigure expected after choosing; 0 stands for the All table, as both the A key and
    // that disc choose it.
    int figure;
};

class ChooserKeyTest : public KeyboardWalkTest,
                       public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserKeyTest, ChoosesTheFigureAndOpensTheTests) {
    // Without storeDontAsk, Tests opens the chooser rather than the Tests screen.
    openFromMenu(0, Qt::Key_Space);
    frmNumber& chooser = t->forms.get<frmNumber>();
    ASSERT_TRUE(chooser.isVisible());
    const QPointer<Form> alive(&chooser);  // a chooser that chose is unloaded
    GetParam().choose(chooser);
    drive::settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(t->forms.get<Form1>().isVisible());
    EXPECT_EQ(t->module1.CurrentFigure, GetParam().figure);
}

const ChooserCase kChoices[] = {
    {"Digit7", [](frmNumber& c) { drive::key(c, Qt::Key_7); }, 7},
    {"KeypadDigit2", [](frmNumber& c) { drive::key(c, Qt::Key_2, Qt::KeypadModifier); }, 2},
    {"LetterA", [](frmNumber& c) { drive::key(c, Qt::Key_A); }, 0},
    {"EnterOnDisc4",
     [](frmNumber& c) {
         // Nine Tabs go once round the ring of discs 2 to 9 and Image10, so disc 4 is reached from
         // any starting focus.
         for (int i = 0; i < 9 && QApplication::focusWidget() != &c.Image1(4); ++i) {
             drive::key(c, Qt::Key_Tab);
         }
         drive::key(c, Qt::Key_Return);
     },
     4},
    {"SpaceOnAllTable",
     [](frmNumber& c) {
         // One Shift+Tab from the opening focus is expected to land on the last disc in the ring,
         // Image10, which chooses 0.
         drive::key(c, Qt::Key_Tab, Qt::ShiftModifier);
         drive::key(c, Qt::Key_Space);
     },
     0},
};

INSTANTIATE_TEST_SUITE_P(Keys, ChooserKeyTest, ::testing::ValuesIn(kChoices), CaseName());

TEST_F(KeyboardWalkTest, TheChooserTabsRoundItsDiscsAndEscapesToTheMenu) {
    openFromMenu(0, Qt::Key_Return);
    frmNumber& chooser = t->forms.get<frmNumber>();
    ASSERT_TRUE(chooser.isVisible());
    // Figure 1 has no disc and B is no chooser key, so both must leave the chooser open.
    drive::key(chooser, Qt::Key_1);  // no disc of its own: nothing happens
    drive::key(chooser, Qt::Key_B);
    EXPECT_TRUE(chooser.isVisible());
    Widgets discs;
    // The ring runs from disc 2 to disc 9 and ends on Image10, the All table.
    for (int figure = 2; figure <= 9; ++figure) {
        discs.push_back(&chooser.Image1(figure));
    }
    discs.push_back(&chooser.Image10);
    if (platformActivatesWindows()) {
        EXPECT_EQ(QApplication::focusWidget(), &chooser.Label1) << "it opens on its prompt";
    }
    EXPECT_EQ(tabRound(chooser, discs.size()), rotatedAfterFocus(discs));

    const QPointer<Form> alive(&chooser);
    drive::key(chooser, Qt::Key_Escape);
    drive::settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(menu().isVisible());
    // Leaving by Escape must not open the Tests screen.
    EXPECT_FALSE(t->forms.isLoaded<Form1>());
}

// One button of a screen, reached by Tab and pressed by a key.
struct ButtonCase {
    const char* name;
    std::function<Form&(KeyboardWalkTest&, TestApp&)> open;
    // Picks the button from the screen that open returned.
    std::function<QWidget&(Form&)> button;
    Qt::Key key;
    std::function<void(TestApp&)> before;  // message boxes to expect
    // Takes a QPointer because the press may hide or destroy the screen.
    std::function<void(TestApp&, const QPointer<Form>&)> check;
};

class ButtonPressTest : public KeyboardWalkTest, public ::testing::WithParamInterface<ButtonCase> {
  public:
    Form& openVia(int menuButton, Qt::Key key, const std::function<Form&(App&)>& screen) {
        // Opening through the menu needs the same stored setting as ScreenWalkTest, so that Tests
        // goes straight to Form1.
        storeDontAsk(t.registryFile());
        openFromMenu(menuButton, key);
        return screen(t.app());
    }
    // Menu button 3 by Return opens frmExamen.
    Form& examMenu() { return openVia(3, Qt::Key_Return, screenOf<frmExamen>()); }
    // Tabs to the chosen exam-menu button, presses Return and returns the screen that getter
    // fetches once things settle.
    Form& openFromExamMenu(QWidget& (*button)(frmExamen&), const std::function<Form&(App&)>& s) {
        frmExamen& exam = static_cast<frmExamen&>(examMenu());
        tabTo(button(exam));
        drive::key(exam, Qt::Key_Return);
        drive::settle();
        return s(t.app());
    }
    Form& examRun() {
        Form4& setup = static_cast<Form4&>(
            openFromExamMenu([](frmExamen& e) -> QWidget& { return e.Label3; }, screenOf<Form4>()));
        // The clock is advanced before the keys, so the two Returns reach the name box and then
        // the level.
        t.clock.advance(6000);              // the typed question, then the name box
        drive::key(setup, Qt::Key_Return);  // the name
        drive::key(setup, Qt::Key_Return);  // the level
        t.clock.advance(1000);
        drive::settle();
        // Only the run screen is returned; the setup screen is left to close on its own.
        return t->forms.get<startExamen>();
    }
};

TEST_P(ButtonPressTest, PressesAsAClickDoes) {
    const ButtonCase& c = GetParam();
    Form& screen = c.open(*this, t);
    ASSERT_TRUE(screen.isVisible());
    QWidget& button = c.button(screen);
    // The focus is set before the expectations are queued, so no Tab can meet a box meant for the
    // press.
    tabTo(button);
    if (c.before) {
        c.before(t);
    }
    const QPointer<Form> alive(&screen);
    drive::key(screen, c.key);
    EXPECT_TRUE(t.dialogs.allAnswered());
    // The check runs before the settle, so it sees the state right after the key; QPointer covers
    // a screen already destroyed.
    c.check(t, alive);
    drive::settle();
}

template <class F>
std::function<QWidget&(Form&)> buttonOf(QWidget& (*pick)(F&)) {
    // The same cast rule as orderOf: the button picker's F must be the type of the screen that
    // open returns.
    return [pick](Form& form) -> QWidget& { return pick(static_cast<F&>(form)); };
}

void expectQuestionCancelled(TestApp& t, const QString& question) {
    // A Cancel answer keeps the screen; that is why the menu-button cases check stays.
    t.dialogs.expect(question, MsgResult::Cancel);
}

std::vector<ButtonCase> buttonCases() {
    const auto tests = [](KeyboardWalkTest&, TestApp& t) -> Form& {
        // Opens Tests by one Tab from the menu's first focus, which lands on Label1, and Return;
        // it is a different route from openFromMenu.
        storeDontAsk(t.registryFile());
        t->forms.get<Form5>().show();
        drive::settle();
        Form5& m = t->forms.get<Form5>();
        drive::key(m, Qt::Key_Tab);
        drive::key(m, Qt::Key_Return);
        drive::settle();
        Form1& s = t->forms.get<Form1>();
        // Types 12 into each box so that the check button has answers to check.
        for (TextBox* box : {&s.Text1, &s.Text2, &s.Text3}) {
            box->setFocusTo();
            drive::settle();
            drive::type(s, QStringLiteral("12"));
        }
        return s;
    };
    const auto education = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).openVia(1, Qt::Key_Return, screenOf<Form2>());
    };
    const auto options = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).openVia(2, Qt::Key_Space, screenOf<Options>());
    };
    const auto examMenu = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).examMenu();
    };
    const auto results = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).openFromExamMenu(
            [](frmExamen& e) -> QWidget& { return e.Label4; }, screenOf<frmResults>());
    };
    const auto setup = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).openFromExamMenu(
            [](frmExamen& e) -> QWidget& { return e.Label3; }, screenOf<Form4>());
    };
    const auto run = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).examRun();
    };
    const auto hint = [](KeyboardWalkTest& w, TestApp&) -> Form& {
        return static_cast<ButtonPressTest&>(w).openVia(4, Qt::Key_Space, screenOf<frmHint>());
    };
    using Screen = const QPointer<Form>&;
    // Destroyed or hidden both count as gone.
    const auto gone = [](Screen screen) { return screen.isNull() || !screen->isVisible(); };
    const auto menuShownAndThisGone = [gone](TestApp& t, Screen screen) {
        EXPECT_TRUE(t->forms.get<Form5>().isVisible());
        EXPECT_TRUE(gone(screen));
    };
    const auto stays = [](TestApp&, Screen screen) {
        // ASSERT stops the check before the screen pointer is dereferenced.
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(screen->isVisible());
    };
    const auto checked = [](TestApp&, Screen screen) {
        ASSERT_FALSE(screen.isNull());
        // After a check the Label11 caption is expected to read Next.
        EXPECT_EQ(static_cast<Form1&>(*screen).Label11.caption(), QStringLiteral("Next"));
    };
    const auto paused = [](TestApp&, Screen screen) {
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(static_cast<Form2&>(*screen).Label12.isVisible());
    };
    const auto toSetup = [gone](TestApp& t, Screen screen) {
        EXPECT_TRUE(t->forms.get<Form4>().isVisible());
        EXPECT_TRUE(gone(screen));
    };
    const auto toResults = [gone](TestApp& t, Screen screen) {
        EXPECT_TRUE(t->forms.get<frmResults>().isVisible());
        EXPECT_TRUE(gone(screen));
    };
    const auto toExamMenu = [gone](TestApp& t, Screen screen) {
        EXPECT_TRUE(t->forms.get<frmExamen>().isVisible());
        EXPECT_TRUE(gone(screen));
    };
    // After one task the count is expected to be 3, matching the three answer boxes.
    const auto nextTask = [](TestApp& t, Screen) { EXPECT_EQ(t->module1.AnswerCount, 3); };
    const auto askExitToMenu = [](TestApp& t) { expectQuestionCancelled(t, kExitToMenu); };
    const auto askExit = [](TestApp& t) { expectQuestionCancelled(t, kExit); };
    // Sets the text directly rather than typing it, because this runs after tabTo and typing would
    // need to move the focus off the button.
    const auto typeAnswers = [](TestApp& t) {
        startExamen& r = t->forms.get<startExamen>();
        for (TextBox* box : {&r.Text1, &r.Text2, &r.Text3}) {
            box->setText(QStringLiteral("6"));
        }
    };
    const auto runResult = [](KeyboardWalkTest& w, TestApp& t) -> Form& {
        auto& exam = static_cast<startExamen&>(static_cast<ButtonPressTest&>(w).examRun());
        for (TextBox* box : {&exam.Text1, &exam.Text2, &exam.Text3}) {
            box->setText(QStringLiteral("6"));
        }
        // Return here is pressed with whichever control tabTo has not yet moved to, and is
        // expected to finish the level and show Label15.
        drive::key(exam, Qt::Key_Return);  // level 1: one task, then the mark
        drive::settle();
        EXPECT_TRUE(exam.Label15.isVisible());
        EXPECT_EQ(t->module1.AnswerCount, 3);
        return exam;
    };
    // Each button with the names of its two cases, by Enter and by Space.
    struct Entry {
        const char* byEnter;
        const char* bySpace;
        std::function<Form&(KeyboardWalkTest&, TestApp&)> open;
        std::function<QWidget&(Form&)> button;
        std::function<void(TestApp&)> before;
        std::function<void(TestApp&, const QPointer<Form>&)> check;
    };
    // One row per button; its two case names must differ, because CaseName turns them into test
    // names.
    const Entry entries[] = {
        {"TestsCheckByEnter", "TestsCheckBySpace", tests,
         buttonOf<Form1>([](Form1& s) -> QWidget& { return s.Label11; }), nullptr, checked},
        {"TestsMenuByEnter", "TestsMenuBySpace", tests,
         buttonOf<Form1>([](Form1& s) -> QWidget& { return s.Label10; }), askExitToMenu, stays},
        {"EducationPauseByEnter", "EducationPauseBySpace", education,
         buttonOf<Form2>([](Form2& s) -> QWidget& { return s.Label11; }), nullptr, paused},
        {"EducationMenuByEnter", "EducationMenuBySpace", education,
         buttonOf<Form2>([](Form2& s) -> QWidget& { return s.Label10; }), askExitToMenu, stays},
        {"OptionsOkByEnter", "OptionsOkBySpace", options,
         buttonOf<Options>([](Options& s) -> QWidget& { return s.Label2; }), nullptr,
         menuShownAndThisGone},
        {"OptionsCancelByEnter", "OptionsCancelBySpace", options,
         buttonOf<Options>([](Options& s) -> QWidget& { return s.Label5; }), nullptr,
         menuShownAndThisGone},
        {"ExamMenuExamByEnter", "ExamMenuExamBySpace", examMenu,
         buttonOf<frmExamen>([](frmExamen& s) -> QWidget& { return s.Label3; }), nullptr, toSetup},
        {"ExamMenuResultsByEnter", "ExamMenuResultsBySpace", examMenu,
         buttonOf<frmExamen>([](frmExamen& s) -> QWidget& { return s.Label4; }), nullptr,
         toResults},
        {"ExamMenuMenuByEnter", "ExamMenuMenuBySpace", examMenu,
         buttonOf<frmExamen>([](frmExamen& s) -> QWidget& { return s.Label2; }), askExitToMenu,
         stays},
        {"ResultsMenuByEnter", "ResultsMenuBySpace", results,
         buttonOf<frmResults>([](frmResults& s) -> QWidget& { return s.Label2; }), nullptr,
         menuShownAndThisGone},
        {"SetupBackByEnter", "SetupBackBySpace", setup,
         buttonOf<Form4>([](Form4& s) -> QWidget& { return s.Label6; }), nullptr, toExamMenu},
        {"RunNextByEnter", "RunNextBySpace", run,
         buttonOf<startExamen>([](startExamen& s) -> QWidget& { return s.Label11; }), typeAnswers,
         nextTask},
        {"RunStopExamByEnter", "RunStopExamBySpace", run,
         buttonOf<startExamen>([](startExamen& s) -> QWidget& { return s.Label10; }), askExit,
         stays},
        {"RunResultMenuByEnter", "RunResultMenuBySpace", runResult,
         buttonOf<startExamen>([](startExamen& s) -> QWidget& { return s.Label15; }), nullptr,
         menuShownAndThisGone},
        {"HelpCloseByEnter", "HelpCloseBySpace", hint,
         buttonOf<frmHint>([](frmHint& s) -> QWidget& { return s.Command1; }), nullptr,
         menuShownAndThisGone},
    };
    // Each entry gives two cases that differ only in name and key, Return and then Space, so 15
    // entries make 30 cases.
    std::vector<ButtonCase> cases;
    for (const Entry& entry : entries) {
        cases.push_back(
            {entry.byEnter, entry.open, entry.button, Qt::Key_Return, entry.before, entry.check});
        cases.push_back(
            {entry.bySpace, entry.open, entry.button, Qt::Key_Space, entry.before, entry.check});
    }
    return cases;
}

// buttonCases runs once, when the suite is instantiated, and its vector is copied into the
// parameters.
INSTANTIATE_TEST_SUITE_P(Screens, ButtonPressTest, ::testing::ValuesIn(buttonCases()), CaseName());

}  // namespace

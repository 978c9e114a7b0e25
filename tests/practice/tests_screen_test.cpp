// The Tests screen, driven as a child uses it: opened from the main menu with the figure chooser
// switched off, answers typed, Check and Next, the close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <array>
#include <filesystem>
#include <string>

#include "practice/start_practice.h"
#include "practice/tests_screen.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Resting fill of the Menu shape and the Check button whenever the pointer is not over them, as
// the hover steps expect.
const QColor kCyan{0, 255, 255};
// Fill that a hot area takes while the pointer is over it.
const QColor kHover{255, 128, 128};

// A press and its release: the press acts, and the next test starts with the buttons up.
void tap(QWidget& target, float x, float y, Qt::MouseButton button = Qt::LeftButton) {
    drive::press(target, x, y, button);
    drive::release(target, x, y, button);
}

// Earlier tests may have left a mouse button down; a child's hand starts lifted.
void liftButtons(QWidget& window) {
    // Only buttons that the application still reports as down are released, so no stray release
    // reaches the menu for a button that is already up.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (QGuiApplication::mouseButtons() & button) {
            drive::release(window, 0, 0, button);
        }
    }
}

// Converts the client width to twips and adds the frame allowance; the expected looks read 4485
// while answering and 6090 once checked, so the window widens when the marks appear.
int outerWidthTwips(const Form& window) {
    return window.clientSize().width() * kTwipsPerPixel + kFrameAllowanceWidth;
}

// Pairs the six factor labels, so figure 7 with digits 8, 3, 2 reads "7x8 7x3 7x2".
QString factors(const Form1& f) {
    return QStringLiteral("%1x%2 %3x%4 %5x%6")
        .arg(f.Label1.caption(), f.Label2.caption(), f.Label3.caption(), f.Label4.caption(),
             f.Label5.caption(), f.Label6.caption());
}

// The tick is tested before the red product, so a row that shows both reads as "tick". Visibility
// is taken relative to the window, so the result does not depend on the window being on screen.
QString markOf(const Image& tick, const Label& product) {
    if (tick.isVisibleTo(tick.window())) {
        return QStringLiteral("tick");
    }
    if (product.isVisibleTo(product.window())) {
        return QStringLiteral("red ") + product.caption();
    }
    return QStringLiteral("-");
}

// Text, lock state and text colour of a box; a wrong answer's colour differs from a right one's in
// the expected looks.
QString boxOf(const TextBox& box) {
    return QStringLiteral("[%1 %2 %3]")
        .arg(box.text(), box.locked() ? QStringLiteral("locked") : QStringLiteral("open"),
             box.palette().color(QPalette::Text).name());
}

// Everything the child sees, in one line, so that "unchanged" is one comparison.
std::string look(const Form1& f) {
    // Fields are factors, the three boxes, the Check/Next caption, the outer width and the three
    // row marks.
    return QStringLiteral("%1 | %2%3%4 | %5 | width %6 | %7, %8, %9")
        .arg(factors(f), boxOf(f.Text1), boxOf(f.Text2), boxOf(f.Text3), f.Label11.caption(),
             QString::number(outerWidthTwips(f)), markOf(f.Image4, f.Label7),
             markOf(f.Image5, f.Label8), markOf(f.Image6, f.Label9))
        .toStdString();
}

class TestsScreenTest : public ::testing::Test {
  protected:
    // The main menu's Tests button with the chooser switched off in the stored settings.
    Form1& open(std::uint8_t figure, std::initializer_list<int> digits) {
        // The setting must be stored before StartPractice runs, so that the screen opens without
        // the figure chooser.
        storeDontAsk(t.registryFile());
        t->module1.CurrentFigure = figure;
        // Queued digits are consumed in draw order, so a case's digit list fixes exactly which
        // examples appear.
        t.random.appendDigits(digits);
        // The menu is shown first, so the tests can see the Tests screen replace it.
        t->forms.get<Form5>().show();
        drive::settle();
        liftButtons(t->forms.get<Form5>());
        // The screen is fetched only after settle, once StartPractice has run inside the app's
        // dispatch.
        t->dispatch([this] { StartPractice(t.app(), 1); });
        drive::settle();
        return t->forms.get<Form1>();
    }

    // The click matters: focusing a box that is still unlocked clears it, so typing starts from
    // empty.
    void answer(TextBox& box, const QString& text) {
        drive::click(box);
        drive::type(box, text);
    }

    void answerAll(Form1& f, const std::array<QString, 3>& answers) {
        answer(f.Text1, answers[0]);
        answer(f.Text2, answers[1]);
        answer(f.Text3, answers[2]);
    }

    // Each test builds its own app, so dialogs, random digits and settings never carry over
    // between tests.
    TestApp t;
};

TEST_F(TestsScreenTest, OpensNarrowInPlaceOfTheMenuWithAFreshSet) {
    Form1& f = open(7, {8, 3, 2});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());
    EXPECT_EQ(f.caption(), QStringLiteral("Pelorin - Tests"));
    // A single seed mark at position 0 means the seeding happened before any digit was drawn.
    EXPECT_EQ(t.random.seedMarks(), std::vector<std::size_t>{0}) << "seeded before the draw";
    EXPECT_EQ(look(f),
              "7x8 7x3 7x2 | [ open #000080][?? open #000080][?? open #000080] | Check | "
              "width 4485 | -, -, -");
}

TEST_F(TestsScreenTest, CheckAtOnceAfterOpeningAsksForNumbersAndChangesNothing) {
    Form1& f = open(7, {8, 3, 2});
    const std::string before = look(f);
    // The expected box is queued before the click, because it is raised during the click itself.
    t.dialogs.expect(QStringLiteral("Enter number please"));
    drive::click(f.Label11);
    ASSERT_EQ(t.dialogs.shown().size(), 1u);
    EXPECT_EQ(t.dialogs.shown()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(t.dialogs.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(t.dialogs.shown()[0].icon, MsgIcon::None);
    EXPECT_EQ(look(f), before);
}

TEST_F(TestsScreenTest, OneBadAnswerLeavesAllAnswersAsTyped) {
    Form1& f = open(7, {8, 3, 2});
    answerAll(f, {QStringLiteral("56"), QStringLiteral("2x"), QStringLiteral("14")});
    const std::string before = look(f);
    t.dialogs.expect(QStringLiteral("Enter number please"));
    // Return does what Check does, and the bad "2x" stops the whole check.
    drive::key(f, Qt::Key_Return);
    EXPECT_EQ(look(f), before);
    EXPECT_EQ(f.Text2.text(), QStringLiteral("2x"));
}

struct MarkCase {
    const char* what;
    std::uint8_t figure;
    std::initializer_list<int> digits;
    std::array<QString, 3> answers;
    const char* seen;
};

// In the second case 7 x 8 answered 65 shows "red 56", and 41 for 7 x 2 shows "red 14"; a padded "
// 6" is right, but "01" for 2 x 5 is marked wrong.
const MarkCase kMarkCases[] = {
    {"7 x 8 answered 56 gets its tick",
     7,
     {8, 3, 2},
     {"56", "21", "14"},
     "7x8 7x3 7x2 | [56 locked #000080][21 locked #000080][14 locked #000080] | Next | "
     "width 6090 | tick, tick, tick"},
    {"7 x 8 answered 65 is greyed beside 56 in red",
     7,
     {8, 3, 2},
     {"65", "21", "41"},
     "7x8 7x3 7x2 | [65 locked #c0c0c0][21 locked #000080][41 locked #c0c0c0] | Next | "
     "width 6090 | red 56, tick, red 14"},
    {"blanks around an answer are ignored",
     2,
     {3, 4, 5},
     {" 6", "8 ", "10"},
     "2x3 2x4 2x5 | [ 6 locked #000080][8  locked #000080][10 locked #000080] | Next | "
     "width 6090 | tick, tick, tick"},
    {"a blank before a wrong answer",
     2,
     {3, 4, 5},
     {" 9", "8", "01"},
     "2x3 2x4 2x5 | [ 9 locked #c0c0c0][8 locked #000080][01 locked #c0c0c0] | Next | "
     "width 6090 | red 6, tick, red 10"},
};

class TestsScreenMarks : public TestsScreenTest, public ::testing::WithParamInterface<MarkCase> {};

// Blanks cannot be typed (Space moves on), so every answer is pasted as a child could.
TEST_P(TestsScreenMarks, CheckMarksEachRowAndLocksTheAnswers) {
    const MarkCase& c = GetParam();
    Form1& f = open(c.figure, c.digits);
    for (std::size_t i = 0; i < 3; ++i) {
        TextBox& box = *std::array<TextBox*, 3>{&f.Text1, &f.Text2, &f.Text3}[i];
        drive::click(box);
        // The clipboard is filled per box, then Ctrl+V pastes the text with any blanks intact.
        QApplication::clipboard()->setText(c.answers[i]);
        drive::key(box, Qt::Key_V, Qt::ControlModifier);
    }
    drive::click(f.Label11);
    EXPECT_EQ(look(f), c.seen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, TestsScreenMarks, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& test) {
                             // Each case's description becomes its test name.
                             return camelCased(test.param.what);
                         });

TEST_F(TestsScreenTest, EnterChecksThenBringsANewSetThenAsksForNumbers) {
    // The first three digits make the opening set, and the next three make the set after Next.
    Form1& f = open(7, {8, 3, 2, 4, 5, 6});
    answerAll(f, {QStringLiteral("65"), QStringLiteral("21"), QStringLiteral("14")});
    drive::key(f, Qt::Key_Return);
    // The rest of the test needs the Next state, so it stops here if Check did not happen.
    ASSERT_EQ(f.Label11.caption(), QStringLiteral("Next"));

    // A second Return acts as Next: it draws 4, 5, 6, unlocks and empties the boxes, and puts the
    // focus back in the first box.
    drive::key(f, Qt::Key_Return);
    EXPECT_EQ(look(f),
              "7x4 7x5 7x6 | [ open #000080][?? open #000080][?? open #000080] | Check | "
              "width 4485 | -, -, -");
    EXPECT_TRUE(f.Text1.hasFocus());

    const std::string before = look(f);
    t.dialogs.expect(QStringLiteral("Enter number please"));
    // A third Return is a Check on empty boxes, so it raises the number question again.
    drive::key(f, Qt::Key_Return);
    EXPECT_EQ(look(f), before);
}

TEST_F(TestsScreenTest, FocusClearsABoxOnlyWhileItIsUnlocked) {
    Form1& f = open(7, {8, 3, 2});
    answerAll(f, {QStringLiteral("56"), QStringLiteral("21"), QStringLiteral("14")});
    // Going back to the first box before Check empties it, so "65" is typed into an empty box.
    drive::click(f.Text1);
    EXPECT_EQ(f.Text1.text(), QString()) << "going back before Check clears what was typed";
    drive::type(f, QStringLiteral("65"));
    drive::click(f.Label11);

    // After Check the boxes are locked, so moving the focus between them keeps both answers.
    drive::click(f.Text2);
    drive::click(f.Text1);
    EXPECT_EQ(f.Text1.text(), QStringLiteral("65"));
    EXPECT_EQ(f.Text2.text(), QStringLiteral("21"));
}

TEST_F(TestsScreenTest, SpaceMovesToTheNextAnswerBoxAndRoundAgain) {
    Form1& f = open(7, {8, 3, 2});
    drive::click(f.Text1);
    // Typing goes to the form, which delivers it to the focused box.
    drive::type(f, QStringLiteral("5"));
    drive::key(f, Qt::Key_Space);
    EXPECT_TRUE(f.Text2.hasFocus());
    EXPECT_EQ(f.Text1.text(), QStringLiteral("5")) << "the blank stays out";
    EXPECT_EQ(f.Text2.text(), QString());
    drive::type(f, QStringLiteral("21"));
    drive::key(f, Qt::Key_Space);
    EXPECT_TRUE(f.Text3.hasFocus());
    // From the third box, Space wraps round to the first.
    drive::key(f, Qt::Key_Space);
    EXPECT_TRUE(f.Text1.hasFocus());
    EXPECT_EQ(f.Text1.text(), QString()) << "back in an unlocked box, which clears";
    EXPECT_EQ(f.Text2.text(), QStringLiteral("21"));
}

TEST_F(TestsScreenTest, HotAreasLightUnderThePointerAndRestBesideThem) {
    Form1& f = open(7, {8, 3, 2});
    struct Step {
        float x;
        float y;
        QColor menu;
        QColor check;
        Form::Pointer pointer;
    };
    // Points are in the form's coordinates. The left border at 195 counts as outside Menu, while
    // Check's bottom right corner at 4200, 6435 still counts as inside.
    const Step steps[] = {
        {300, 6000, kHover, kCyan, Form::Pointer::Custom},    // Menu, beside its caption
        {195, 6000, kCyan, kCyan, Form::Pointer::Arrow},      // on Menu's left border
        {1500, 5700, kHover, kCyan, Form::Pointer::Custom},   // Menu again
        {2700, 6000, kHover, kHover, Form::Pointer::Custom},  // Check; Menu keeps its fill
        {2300, 5400, kCyan, kCyan, Form::Pointer::Arrow},     // bare window
        {4200, 6435, kCyan, kHover, Form::Pointer::Custom},   // Check's bottom right corner
    };
    for (const Step& step : steps) {
        drive::move(f, step.x, step.y);
        EXPECT_EQ(f.Shape7.fillColor(), step.menu) << step.x << ", " << step.y;
        EXPECT_EQ(f.Command1.fillColor(), step.check) << step.x << ", " << step.y;
        EXPECT_EQ(f.mousePointer(), step.pointer) << step.x << ", " << step.y;
    }
}

TEST_F(TestsScreenTest, APressOnAHotAreaActsAtOnceWithAnyButton) {
    Form1& f = open(7, {8, 3, 2});
    answerAll(f, {QStringLiteral("56"), QStringLiteral("21"), QStringLiteral("14")});
    // A right-button press on Check's face checks at once, turning the caption to Next.
    tap(f, 2700, 6000, Qt::RightButton);
    EXPECT_EQ(f.Label11.caption(), QStringLiteral("Next"));

    // Cancel keeps the screen open, and the count of one shows the middle-button press on Menu
    // raised the question exactly once.
    t.dialogs.expect(QStringLiteral("Are you sure you want exit to menu?"), MsgResult::Cancel);
    tap(f, 300, 6000, Qt::MiddleButton);
    EXPECT_EQ(t.dialogs.shown().size(), 1u);

    // A press beside both areas neither checks nor asks.
    tap(f, 2300, 5400);  // beside both
    EXPECT_EQ(f.Label11.caption(), QStringLiteral("Next"));
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
}

// Children double-click: the second press must not go on to Next and wipe the marks.
struct DoubleClickWay {
    const char* name;
    void (*doubleClick)(Form1&);
};

class TestsScreenDoubleClick : public TestsScreenTest,
                               public ::testing::WithParamInterface<DoubleClickWay> {};

TEST_P(TestsScreenDoubleClick, ChecksOnceAndKeepsTheMarksShowing) {
    Form1& f = open(7, {8, 3, 2, 4, 5, 6});
    // The "2" for 7 x 3 is wrong, so its row must show red 21 after a single Check.
    answerAll(f, {QStringLiteral("56"), QStringLiteral("2"), QStringLiteral("14")});
    GetParam().doubleClick(f);
    // The digits 4, 5, 6 are queued, so a second press acting as Next would show a new set here
    // instead of the marks.
    EXPECT_EQ(look(f),
              "7x8 7x3 7x2 | [56 locked #000080][2 locked #c0c0c0][14 locked #000080] | Next | "
              "width 6090 | tick, red 21, tick");
}

INSTANTIATE_TEST_SUITE_P(
    Check, TestsScreenDoubleClick,
    ::testing::Values(DoubleClickWay{"OnTheWord", [](Form1& f) { drive::doubleClick(f.Label11); }},
                      DoubleClickWay{"OnTheFace",
                                     [](Form1& f) { drive::doubleClick(f, 2700, 6000); }}),
    CaseName());

// The close question is tried both before Check and after it.
enum class Phase { Answering, Checked };

std::string phaseName(const ::testing::TestParamInfo<Phase>& phase) {
    return phase.param == Phase::Checked ? "Checked" : "Answering";
}

class TestsScreenClose : public TestsScreenTest, public ::testing::WithParamInterface<Phase> {
  protected:
    Form1& openIn(Phase phase) {
        Form1& f = open(7, {8, 3, 2});
        // The answers are two wrong and one right, so the Checked phase shows mixed marks.
        answerAll(f, {QStringLiteral("56"), QStringLiteral("2"), QStringLiteral("41")});
        if (phase == Phase::Checked) {
            drive::click(f.Label11);
        }
        return f;
    }
};

TEST_P(TestsScreenClose, CancelLeavesTheScreenAsItWas) {
    Form1& f = openIn(GetParam());
    const std::string before = look(f);
    t.dialogs.expect(QStringLiteral("Are you sure you want exit to menu?"), MsgResult::Cancel);
    // With Cancel scripted, the close box must leave the screen loaded, unchanged, and still in
    // place of the menu.
    drive::closeBox(f);
    ASSERT_EQ(t.dialogs.shown().size(), 1u);
    // The question carries the screen's own caption as its title.
    EXPECT_EQ(t.dialogs.shown()[0].title, QStringLiteral("Pelorin - Tests"));
    EXPECT_EQ(t.dialogs.shown()[0].buttons, MsgButtons::OkCancel);
    EXPECT_TRUE(t->forms.isLoaded<Form1>());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(look(f), before);
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());
}

TEST_P(TestsScreenClose, OkOnMenuBringsBackTheMainMenu) {
    Form1& f = openIn(GetParam());
    t.dialogs.expect(QStringLiteral("Are you sure you want exit to menu?"), MsgResult::Ok);
    // Clicking the Menu word with OK scripted unloads the Tests screen and shows the main menu
    // again.
    drive::click(f.Label10);
    drive::settle();
    EXPECT_FALSE(t->forms.isLoaded<Form1>());
    EXPECT_TRUE(t->forms.get<Form5>().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Phases, TestsScreenClose,
                         ::testing::Values(Phase::Answering, Phase::Checked), phaseName);

struct SetCase {
    const char* what;
    std::uint8_t figure;
    std::initializer_list<int> digits;
    const char* atLoad;
    const char* afterNext;
};

// For the whole table, the load draws 3x4, rejects 3x4, takes 5x6, rejects 3x4 and 5x6, then takes
// 7x8; Next then takes 3x4 three times, leaving 9, 9. For figure 7, the load takes 5, skips 5,
// takes 6, skips 5 and 6, takes 8; Next takes 2, skips 2, 2, 2, then takes 3 and 4.
const SetCase kSetCases[] = {
    // The first set repeats 3 x 4 and is drawn again; Next takes three times 3 x 4 as drawn.
    {"whole table",
     0,
     {3, 4, 3, 4, 5, 6, 3, 4, 5, 6, 7, 8, 3, 4, 3, 4, 3, 4, 9, 9},
     "3x4 5x6 7x8",
     "3x4 3x4 3x4"},
    // A figure never repeats a second factor, at load or after Next.
    {"figure 7", 7, {5, 5, 6, 5, 6, 8, 2, 2, 2, 2, 3, 4, 9, 9}, "7x5 7x6 7x8", "7x2 7x3 7x4"},
};

class TestsScreenSets : public TestsScreenTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(TestsScreenSets, OnlyWholeTableNextMayRepeatAnExample) {
    const SetCase& c = GetParam();
    Form1& f = open(c.figure, c.digits);
    EXPECT_EQ(factors(f), QString::fromLatin1(c.atLoad)) << c.what;
    answerAll(f, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // The first click checks, and the second is Next, which draws the new set.
    drive::click(f.Label11);
    drive::click(f.Label11);
    EXPECT_EQ(factors(f), QString::fromLatin1(c.afterNext)) << c.what;
    // Exactly two unused digits prove that each case consumed the draws traced above, with no more
    // and no fewer.
    EXPECT_EQ(t.random.remaining(), 2u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Modes, TestsScreenSets, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& test) {
                             return camelCased(test.param.what);
                         });

}  // namespace

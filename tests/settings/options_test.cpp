// The Options screen driven as a user works it: arrows, option buttons, typing the exam
// minimum, the two label buttons and the close box.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/options_screen.h"
#include "settings/reg.h"
#include "shell/main_menu.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

const QColor kLightGreen{128, 255, 128};
const QColor kHover{255, 128, 128};
const QString kEnterNumber = QStringLiteral("Enter number from 1 to 500");
const QString kMaximum = QStringLiteral("Maximum is 500!");

template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

enum class Arrow { Left, Right };

// The bars are so narrow that they are all arrows: the left half one, the right half the other.
void clickArrow(HScrollBar& bar, Arrow arrow) {
    const float x = arrow == Arrow::Left ? 30.0f : static_cast<float>(bar.widthTwips() - 30);
    const float y = static_cast<float>(bar.heightTwips()) / 2;
    drive::press(bar, x, y);
    drive::release(bar, x, y);
}

// Replaces the whole text of the focused box, as a user does with Ctrl+A and typing.
void retype(Options& options, TextBox& box, const QString& text) {
    ASSERT_TRUE(box.setFocusTo());
    drive::settle();
    drive::key(options, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        drive::key(options, Qt::Key_Backspace);
    } else {
        drive::type(options, text);
    }
}

std::vector<QString> shownTexts(const ScriptedDialogs& dialogs) {
    std::vector<QString> texts;
    for (const ShownBox& box : dialogs.shown()) {
        texts.push_back(box.text);
    }
    return texts;
}

// The screen as the main menu opens it: beside the menu, which stays visible.
Options& openBesideMenu(TestApp& t) {
    t->forms.get<Form5>().show();
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    return options;
}

// A press on a label button's face closes the screen at once, so the button comes up over the
// main menu.
void pressFace(TestApp& t, Options& options, float x, float y,
               Qt::MouseButton button = Qt::LeftButton) {
    drive::press(options, x, y, button);
    drive::release(t->forms.get<Form5>(), 100, 100, button);
}

class OptionsTest : public ::testing::Test {
  protected:
    Options& shown() { return openBesideMenu(t); }
    reg::RegValue stored(const std::string& name) {
        return reg::ReadKeyValue(t->registry, kHkeyCurrentUser, "software\\Pelorin", name);
    }

    TestApp t;
};

TEST_F(OptionsTest, TakesTheMainMenusLookAndOpensBesideIt) {
    Options& options = shown();
    Form5& menu = t->forms.get<Form5>();
    EXPECT_EQ(options.caption(), QStringLiteral("Pelorin - Options"));
    EXPECT_EQ(options.icon().cacheKey(), menu.icon().cacheKey());
    EXPECT_EQ(options.mouseIcon().pixmap().cacheKey(), menu.mouseIcon().pixmap().cacheKey());
    EXPECT_EQ(options.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(options.isVisible());
}

TEST_F(OptionsTest, LearnTimeArrowsStopAtOneAndTen) {
    Options& options = shown();
    for (int i = 0; i < 9; ++i) {
        clickArrow(options.HScroll1, Arrow::Right);
    }
    EXPECT_EQ(options.Text3.text(), QStringLiteral("10"));
    EXPECT_EQ(options.HScroll1.value(), 10);
    for (int i = 0; i < 12; ++i) {
        clickArrow(options.HScroll1, Arrow::Left);
    }
    EXPECT_EQ(options.Text3.text(), QStringLiteral("1"));
    EXPECT_EQ(options.HScroll1.value(), 1);
}

TEST_F(OptionsTest, ArrowsHandTheFocusToTheirBox) {
    Options& options = shown();
    clickArrow(options.HScroll1, Arrow::Right);
    EXPECT_EQ(QApplication::focusWidget(), &options.Text3);
    clickArrow(options.HScroll3, Arrow::Right);
    EXPECT_EQ(options.Text2.text(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), &options.Text2);
}

// The lowest exam level is typed anew: reached by Tab, the box's number is selected whole, so
// what is typed replaces it.
TEST_F(OptionsTest, TypingInTheExamMinimumReplacesIt) {
    Options& options = shown();
    ASSERT_TRUE(options.Check2.setFocusTo());
    drive::settle();
    drive::key(options, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &options.Text2);
    drive::type(options, QStringLiteral("4"));
    EXPECT_EQ(options.Text2.text(), QStringLiteral("4"));
}

// The arrows only ever hand the focus on, so Tab and Shift+Tab pass them by instead of being
// handed straight back into the box they left.
TEST_F(OptionsTest, TabAndShiftTabLeaveTheBoxesInTabOrder) {
    Options& options = shown();
    drive::click(options.Option2);  // the figure box takes part too
    ASSERT_TRUE(options.Text3.setFocusTo());
    drive::settle();
    // Tab enters the option buttons at the chosen one.
    const std::vector<QWidget*> forward{&options.Option2, &options.Check1, &options.Check2,
                                        &options.Text1,   &options.Text2,  &options.Label2,
                                        &options.Label5,  &options.Text3};
    std::vector<QWidget*> visited;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        drive::key(options, Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, forward);

    ASSERT_TRUE(options.Text2.setFocusTo());
    drive::settle();
    drive::key(options, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &options.Text1);
    EXPECT_EQ(options.Text3.text(), QStringLiteral("3"));
    EXPECT_EQ(options.Text2.text(), QStringLiteral("1"));
}

struct StepCase {
    const char* label;
    TextBox& (*box)(Options&);
    HScrollBar& (*bar)(Options&);
    int start;
};

class OptionsStepTest : public OptionsTest, public ::testing::WithParamInterface<StepCase> {};

// Up and Down do what the right and left arrows do, and the focus stays in the box.
TEST_P(OptionsStepTest, UpAndDownStepTheBoxAsItsArrowsDo) {
    const StepCase& c = GetParam();
    Options& options = shown();
    drive::click(options.Option2);
    TextBox& box = c.box(options);
    ASSERT_TRUE(box.setFocusTo());
    drive::settle();
    drive::key(options, Qt::Key_Up);
    drive::key(options, Qt::Key_Up);
    EXPECT_EQ(box.text(), QString::number(c.start + 2));
    EXPECT_EQ(c.bar(options).value(), c.start + 2);
    drive::key(options, Qt::Key_Down);
    EXPECT_EQ(box.text(), QString::number(c.start + 1));
    EXPECT_EQ(QApplication::focusWidget(), &box);

    clickArrow(c.bar(options), Arrow::Right);  // the mouse still steps from there
    EXPECT_EQ(box.text(), QString::number(c.start + 2));
    EXPECT_EQ(QApplication::focusWidget(), &box);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, OptionsStepTest,
    ::testing::Values(StepCase{"LearnTime", [](Options& o) -> TextBox& { return o.Text3; },
                               [](Options& o) -> HScrollBar& { return o.HScroll1; }, 3},
                      StepCase{"Figure", [](Options& o) -> TextBox& { return o.Text1; },
                               [](Options& o) -> HScrollBar& { return o.HScroll2; }, 2},
                      StepCase{"ExamMinimum", [](Options& o) -> TextBox& { return o.Text2; },
                               [](Options& o) -> HScrollBar& { return o.HScroll3; }, 1}),
    labelOf<StepCase>);

TEST_F(OptionsTest, TheFigureControlsWorkExactlyWhileACertainFigureIsChosen) {
    Options& options = shown();
    EXPECT_FALSE(options.Label4.isEnabled());
    EXPECT_FALSE(options.Text1.isEnabled());
    EXPECT_FALSE(options.HScroll2.isEnabled());

    drive::click(options.Option2);
    EXPECT_TRUE(options.Label4.isEnabled());
    EXPECT_TRUE(options.Text1.isEnabled());
    EXPECT_TRUE(options.HScroll2.isEnabled());
    EXPECT_EQ(options.Text1.text(), QStringLiteral("2"));
    clickArrow(options.HScroll2, Arrow::Right);
    EXPECT_EQ(options.Text1.text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), &options.Text1);

    drive::click(options.Option1);
    EXPECT_FALSE(options.Option2.value());
    EXPECT_FALSE(options.Label4.isEnabled());
    EXPECT_FALSE(options.Text1.isEnabled());
    EXPECT_FALSE(options.HScroll2.isEnabled());
    EXPECT_EQ(options.Text1.text(), QStringLiteral("3"));
}

struct TypingCase {
    const char* label;
    std::string separator;
    std::vector<QString> entries;  // each replaces the whole text; "" empties the box
    QString appended;              // then typed at the end of the text
    std::vector<QString> boxes;
    QString text;
    int scroll;
};

class ExamMinimumTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(ExamMinimumTyping, FollowsTheRule) {
    const TypingCase& c = GetParam();
    TestApp t({c.separator});
    for (const QString& box : c.boxes) {
        t.dialogs.expect(box);
    }
    Options& options = openBesideMenu(t);
    for (const QString& entry : c.entries) {
        retype(options, options.Text2, entry);
    }
    drive::key(options, Qt::Key_End);
    drive::type(options, c.appended);
    EXPECT_EQ(shownTexts(t.dialogs), c.boxes);
    EXPECT_EQ(options.Text2.text(), c.text);
    EXPECT_EQ(options.HScroll3.value(), c.scroll);
    EXPECT_EQ(QApplication::focusWidget(), &options.Text2);
}

// A comma is refused as soon as it is typed, so "7,5" raises the box for "7," and again.
INSTANTIATE_TEST_SUITE_P(
    Options, ExamMinimumTyping,
    ::testing::Values(
        TypingCase{"Above500", ".", {"600"}, "", {kMaximum}, "500", 500},
        TypingCase{"Within", ".", {"45"}, "", {}, "45", 45},
        TypingCase{"CommaPointLocale", ".", {"7"}, ",5", {kEnterNumber, kEnterNumber}, "7,5", 7},
        TypingCase{"CommaCommaLocale", ",", {"7"}, ",5", {kEnterNumber, kEnterNumber}, "7,5", 7},
        TypingCase{"OneCommaFive", ",", {"1,5"}, "", {kEnterNumber, kEnterNumber}, "1,5", 1},
        TypingCase{"Emptied", ".", {"45", ""}, "", {}, "1", 1},
        TypingCase{"Zero", ".", {"45", "0"}, "", {kEnterNumber}, "0", 45},
        TypingCase{"Letter", ".", {"x"}, "", {kEnterNumber}, "x", 1}),
    labelOf<TypingCase>);

TEST_F(OptionsTest, ZeroIsSavedAndLoadsAsTheDefault) {
    t.dialogs.expect(kEnterNumber);
    Options& options = shown();
    retype(options, options.Text2, QStringLiteral("0"));
    drive::click(options.Label2);
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(stored("exam_min"), reg::RegValue(std::string("0")));
    EXPECT_EQ(t->forms.get<Options>().Text2.text(), QStringLiteral("1"));
}

struct RefusedCase {
    const char* label;
    QString entry;
    QString appended;
    int typingBoxes;
    QString text;
};

class RefusedExamMinimum : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedExamMinimum, OkWritesNothingAndKeepsTheScreen) {
    const RefusedCase& c = GetParam();
    TestApp t;
    for (int i = 0; i <= c.typingBoxes; ++i) {
        t.dialogs.expect(kEnterNumber);
    }
    Options& options = openBesideMenu(t);
    drive::click(options.Check1);
    retype(options, options.Text2, c.entry);
    drive::type(options, c.appended);
    ASSERT_TRUE(options.Text3.setFocusTo());
    drive::settle();

    drive::click(options.Label2);
    EXPECT_EQ(t.dialogs.shown().size(), static_cast<std::size_t>(c.typingBoxes + 1));
    EXPECT_FALSE(std::filesystem::exists(t.registryFile()));
    EXPECT_TRUE(t->forms.isLoaded<Options>());
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &options.Text2);
    EXPECT_EQ(options.Text2.text(), c.text);
    EXPECT_EQ(options.Check1.value(), 1);
}

// "-" alone is no number either, so typing "-5" raises the box twice.
INSTANTIATE_TEST_SUITE_P(Options, RefusedExamMinimum,
                         ::testing::Values(RefusedCase{"Letters", "abc", "", 3, "abc"},
                                           RefusedCase{"Negative", "-5", "", 2, "-5"},
                                           RefusedCase{"CommaFraction", "2", ",5", 2, "2,5"}),
                         labelOf<RefusedCase>);

// A fraction passes the rule without a word, so OK stores it rounded half to even.
struct FractionCase {
    const char* label;
    QString typed;
    std::string saved;
};

class FractionExamMinimum : public ::testing::TestWithParam<FractionCase> {};

TEST_P(FractionExamMinimum, OkSavesItRoundedHalfToEven) {
    const FractionCase& c = GetParam();
    TestApp t;
    Options& options = openBesideMenu(t);
    retype(options, options.Text2, c.typed);
    drive::click(options.Label2);
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(reg::ReadKeyValue(t->registry, kHkeyCurrentUser, "software\\Pelorin", "exam_min"),
              reg::RegValue(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Options, FractionExamMinimum,
                         ::testing::Values(FractionCase{"TwoAndAHalf", "2.5", "2"},
                                           FractionCase{"ThreeAndAHalf", "3.5", "4"},
                                           FractionCase{"NearlyFive", "4.6", "5"}),
                         labelOf<FractionCase>);

TEST_F(OptionsTest, HoverLightsTheButtonUnderThePointer) {
    Options& options = shown();
    drive::move(options, 2300, 5300);  // on OK's face, beside the word
    EXPECT_EQ(options.Shape4.fillColor(), kHover);
    EXPECT_EQ(options.mousePointer(), Form::Pointer::Custom);

    drive::move(options.Label2, 300, 200);  // onto the word: the window hears nothing
    EXPECT_EQ(options.Shape4.fillColor(), kHover);

    drive::move(options, 4400, 5300);  // straight on to Cancel's face
    EXPECT_EQ(options.Shape1.fillColor(), kHover);
    EXPECT_EQ(options.Shape4.fillColor(), kHover) << "a lit face waits for the bare window";

    drive::move(options, 2145, 5300);  // OK's left edge is outside it
    EXPECT_EQ(options.Shape4.fillColor(), kLightGreen);
    EXPECT_EQ(options.Shape1.fillColor(), kLightGreen);
    EXPECT_EQ(options.mousePointer(), Form::Pointer::Arrow);
}

TEST_F(OptionsTest, APressOnOksFaceSavesAtOnce) {
    Options& options = shown();
    drive::click(options.Check1);
    pressFace(t, options, 2300, 5300, Qt::RightButton);
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(stored("test_dontask"), reg::RegValue(std::string("1")));
}

TEST_F(OptionsTest, AClickOnTheWordOkSavesOnRelease) {
    Options& options = shown();
    drive::press(options.Label2, 300, 200);
    EXPECT_FALSE(std::filesystem::exists(t.registryFile()));
    drive::release(options.Label2, 300, 200);
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(stored("learn_time"), reg::RegValue(std::string("3")));
}

struct LeavingCase {
    const char* label;
    void (*leave)(TestApp&, Options&);
};

class LeavingWithoutSaving : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(LeavingWithoutSaving, ClosesWithoutQuestionAndWritesNothing) {
    TestApp t;
    Options& options = openBesideMenu(t);
    drive::click(options.Check1);
    GetParam().leave(t, options);
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_FALSE(std::filesystem::exists(t.registryFile()));
    EXPECT_EQ(t->forms.get<Options>().Check1.value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, LeavingWithoutSaving,
    ::testing::Values(
        LeavingCase{"CancelWord", [](TestApp&, Options& o) { drive::click(o.Label5); }},
        LeavingCase{"CancelFace", [](TestApp& app, Options& o) { pressFace(app, o, 4400, 5300); }},
        LeavingCase{"CloseBox", [](TestApp&, Options& o) { drive::closeBox(o); }}),
    labelOf<LeavingCase>);

// Another program left a hex value at the end of the file without its continuation line; the
// learn time saved after it must not be swallowed by that line.
TEST_F(OptionsTest, ASavedLearnTimeReadsBackAfterAnUnfinishedForeignLine) {
    const std::string foreign =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Pelorin]\r\n"
        "\"Other\"=hex:01,02,\\";
    t.folder().write(std::filesystem::relative(t.registryFile(), t.folder().path()), foreign);
    Options& options = shown();
    clickArrow(options.HScroll1, Arrow::Right);
    clickArrow(options.HScroll1, Arrow::Right);
    ASSERT_EQ(options.Text3.text(), QStringLiteral("5"));

    drive::click(options.Label2);

    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(t->forms.get<Options>().Text3.text(), QStringLiteral("5"));
    EXPECT_EQ(t.folder()
                  .read(std::filesystem::relative(t.registryFile(), t.folder().path()))
                  .substr(0, foreign.size()),
              foreign);
}

}  // namespace

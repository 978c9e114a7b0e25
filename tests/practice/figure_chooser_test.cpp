// StartPractice and the figure chooser, driven from the main menu's Tests and Education.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

#include "practice/education_screen.h"
#include "practice/figure_chooser.h"
#include "practice/start_practice.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Mode values handed to StartPractice and expected back in PracticeMode.
constexpr int kTests = 1;
constexpr int kEducation = 2;

// Earlier tests may have left a mouse button down; a child's hand starts lifted.
void liftButtons(QWidget& window) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // Only a button the application still reports as down gets a release, at the window's
        // origin.
        if (QGuiApplication::mouseButtons() & button) {
            drive::release(window, 0, 0, button);
        }
    }
}

class FigureChooserTest : public ::testing::Test {
  protected:
    // Every test starts with the main menu shown and no mouse button held, because practice is
    // started from the menu.
    FigureChooserTest() {
        // Enough for the practice screens' sets: the Education screen loads the Tests screen
        // too, and each draws one set.
        t.random.appendDigits({2, 3, 4, 5, 6, 7, 3, 4, 5, 6, 7, 8});
        t->forms.get<Form5>().show();
        drive::settle();
        liftButtons(t->forms.get<Form5>());
    }

    void startPractice(int mode) {
        // StartPractice takes the mode as a 16-bit integer. Settling afterwards lets the windows
        // it opens or hides reach their final visibility before anything is checked.
        t->dispatch([&] { StartPractice(t.app(), static_cast<std::int16_t>(mode)); });
        drive::settle();
    }

    // A press on a disc and its release, so that the next input starts with the buttons up. A
    // choice closes the chooser on the press, so the release lands on another window.
    void tap(Image& disc, float x, float y, Qt::MouseButton button = Qt::LeftButton) {
        drive::press(disc, x, y, button);
        if (t->forms.isLoaded<frmNumber>()) {
            drive::release(disc, x, y, button);
        } else {
            drive::release(t->forms.get<Form5>(), x, y, button);
        }
        drive::settle();
    }

    frmNumber& chooser() { return t->forms.get<frmNumber>(); }
    bool menuVisible() { return t->forms.get<Form5>().isVisible(); }
    // Each visibility check asks isLoaded first, so a form that was never loaded counts as not
    // shown.
    bool testsShown() { return t->forms.isLoaded<Form1>() && t->forms.get<Form1>().isVisible(); }
    bool educationShown() {
        return t->forms.isLoaded<Form2>() && t->forms.get<Form2>().isVisible();
    }
    bool chooserShown() { return t->forms.isLoaded<frmNumber>() && chooser().isVisible(); }

    TestApp t;
};

// Expected outcome of starting one mode; dontAsk says whether the skip setting is stored
// beforehand.
struct StartCase {
    int mode;
    bool dontAsk;
    bool chooser;
    bool tests;
    bool education;
};

// Without the stored setting, every mode opens the chooser. With it, kTests goes straight to the
// Tests screen and kEducation straight to the Education screen.
const StartCase kStartCases[] = {
    {kTests, false, true, false, false},
    {kTests, true, false, true, false},
    {kEducation, false, true, false, false},
    {kEducation, true, false, false, true},
};

// "TestsByDefault", "EducationWithDontAskStored".
std::string startCaseName(const ::testing::TestParamInfo<StartCase>& test) {
    return std::string(test.param.mode == kTests ? "Tests" : "Education") +
           (test.param.dontAsk ? "WithDontAskStored" : "ByDefault");
}

class StartPracticeTest : public FigureChooserTest,
                          public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPracticeTest, OpensTheChooserUnlessTheStoredSettingSaysNot) {
    const StartCase& c = GetParam();
    if (c.dontAsk) {
        // Stored before practice starts, so StartPractice finds it.
        storeDontAsk(t.registryFile());
    }
    startPractice(c.mode);
    EXPECT_EQ(t->module1.PracticeMode, c.mode);
    // The menu hides in every case, whether the chooser or a practice screen opens.
    EXPECT_FALSE(menuVisible());
    EXPECT_EQ(chooserShown(), c.chooser);
    EXPECT_EQ(testsShown(), c.tests);
    EXPECT_EQ(educationShown(), c.education);
    EXPECT_TRUE(t->forms.isLoaded<Options>()) << "the setting is read on the Options screen";
    EXPECT_FALSE(t->forms.get<Options>().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modes, StartPracticeTest, ::testing::ValuesIn(kStartCases), startCaseName);

// An Options screen that is already open wins over the stored file: its ticked but unsaved check
// box skips the chooser. The registry file never appears, so reading the box writes nothing.
TEST_F(FigureChooserTest, AnOpenOptionsScreenGivesItsUnsavedCheckBox) {
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    drive::click(options.Check1);
    ASSERT_EQ(options.Check1.value(), 1);
    startPractice(kTests);
    EXPECT_TRUE(testsShown());
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
    EXPECT_FALSE(std::filesystem::exists(t.registryFile())) << "nothing was saved";
}

TEST_F(FigureChooserTest, TakesItsLookFromTheMainMenu) {
    startPractice(kTests);
    const Form5& menu = t->forms.get<Form5>();
    EXPECT_EQ(chooser().caption(), QStringLiteral("Pelorin - Figure"));
    // Equal cache keys show that the chooser shares the menu's very picture and icon, not
    // equal-looking copies.
    EXPECT_EQ(chooser().picture().cacheKey(), menu.picture().cacheKey());
    EXPECT_EQ(chooser().icon().cacheKey(), menu.icon().cacheKey());
}

class DiscChoice : public FigureChooserTest, public ::testing::WithParamInterface<int> {};

TEST_P(DiscChoice, ADiscOpensTheTestsScreenWithItsFigure) {
    const int figure = GetParam();
    startPractice(kTests);
    // 315, 315 is a point where the pointer test expects the hand over a small disc, so the press
    // lands inside its circle.
    tap(chooser().Image1(figure), 315, 315);
    drive::settle();
    EXPECT_EQ(t->module1.CurrentFigure, figure);
    ASSERT_TRUE(testsShown());
    const Form1& tests = t->forms.get<Form1>();
    EXPECT_EQ(tests.Label1.caption(), QString::number(figure));
    EXPECT_EQ(tests.Label5.caption(), QString::number(figure));
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
    EXPECT_FALSE(menuVisible());
}

// Range excludes its end, so figures 2 to 9 each get one case.
INSTANTIATE_TEST_SUITE_P(Figures, DiscChoice, ::testing::Range(2, 10),
                         [](const ::testing::TestParamInfo<int>& test) {
                             return "Figure" + std::to_string(test.param);
                         });

TEST_F(FigureChooserTest, AllTableAfterEducationOpensTheEducationScreen) {
    // A nonzero figure beforehand shows that All table resets it to 0.
    t->module1.CurrentFigure = 6;
    startPractice(kEducation);
    // All table answers the right button too, not only the left.
    tap(chooser().Image10, 517, 517, Qt::RightButton);
    drive::settle();
    EXPECT_EQ(t->module1.CurrentFigure, 0);
    EXPECT_TRUE(educationShown());
    EXPECT_FALSE(testsShown()) << "the Tests screen is only loaded for its picture";
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
}

struct PressCase {
    const char* what;
    int disc;  // 2..9, or 10 for All table
    float x;
    float y;
    bool chooses;
};

// On a small disc, the point 0, 315 sits exactly on the circle and counts as outside, while 15,
// 315 counts as inside. A corner of a disc's square picture is transparent and does not choose.
// The big disc's picture still reaches y 1050 below its circle without choosing there.
const PressCase kPressCases[] = {
    {"rounded squared distance equal to radius squared", 7, 0, 315, false},
    {"one pixel inside that edge", 7, 15, 315, true},
    {"transparent corner", 3, 15, 15, false},
    {"bottom edge of a small disc", 9, 315, 630, false},
    {"below the big disc's circle, inside its picture", 10, 510, 1050, false},
    {"just above the bottom of the big disc's circle", 10, 510, 1020, true},
    {"transparent corner of the big disc", 10, 30, 30, false},
};

class DiscPress : public FigureChooserTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(DiscPress, OnlyAPressInsideTheCircleChooses) {
    const PressCase& c = GetParam();
    // Starting from 4, which no case chooses, makes a missed press show up as an unchanged figure.
    t->module1.CurrentFigure = 4;
    startPractice(kTests);
    Image& disc = c.disc == 10 ? chooser().Image10 : chooser().Image1(c.disc);
    tap(disc, c.x, c.y);
    drive::settle();
    EXPECT_EQ(testsShown(), c.chooses) << c.what;
    EXPECT_EQ(chooserShown(), !c.chooses) << c.what;
    // Disc 10 is All table, which stores figure 0.
    const int figure = c.disc == 10 ? 0 : c.disc;
    EXPECT_EQ(t->module1.CurrentFigure, c.chooses ? figure : 4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Points, DiscPress, ::testing::ValuesIn(kPressCases),
                         [](const ::testing::TestParamInfo<PressCase>& test) {
                             // Turns each description into a test name in camel case.
                             return camelCased(test.param.what);
                         });

TEST_F(FigureChooserTest, ThePointerIsTheHandOnlyOverADisc) {
    startPractice(kTests);
    frmNumber& f = chooser();
    struct Step {
        QWidget* over;
        float x;
        float y;
        Form::Pointer pointer;
    };
    // The steps run in order, so each one also checks that the pointer changes back after the
    // previous step. The last step moves over the form itself, where the arrow is expected.
    const Step steps[] = {
        {&f.Image1(5), 315, 315, Form::Pointer::Custom},
        {&f.Image1(5), 15, 15, Form::Pointer::Arrow},
        {&f.Image10, 510, 300, Form::Pointer::Custom},
        {&f.Image10, 510, 1050, Form::Pointer::Arrow},
        {&f.Image1(8), 300, 300, Form::Pointer::Custom},
        {&f, 300, 4500, Form::Pointer::Arrow},
    };
    for (const Step& step : steps) {
        drive::move(*step.over, step.x, step.y);
        EXPECT_EQ(f.mousePointer(), step.pointer) << step.x << ", " << step.y;
    }
}

// Closing without a choice must undo the hiding of the menu that StartPractice did.
TEST_F(FigureChooserTest, ClosingWithoutAChoiceBringsBackTheMenu) {
    t->module1.CurrentFigure = 3;
    startPractice(kTests);
    drive::closeBox(chooser());
    drive::settle();
    EXPECT_TRUE(menuVisible());
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
    EXPECT_FALSE(t->forms.isLoaded<Form1>());
    EXPECT_EQ(t->module1.CurrentFigure, 3);
}

// A chooser loaded a second time, after a choice has unloaded the first, must still return to the
// menu when it is closed.
TEST_F(FigureChooserTest, AChooserOpenedAgainAfterAChoiceStillLeadsBackToTheMenu) {
    startPractice(kTests);
    tap(chooser().Image1(7), 315, 315);
    drive::settle();
    // The exit confirmation is answered with Ok in advance, because closing the Tests screen asks
    // it.
    t.dialogs.expect(QStringLiteral("Are you sure you want exit to menu?"), MsgResult::Ok);
    drive::closeBox(t->forms.get<Form1>());
    drive::settle();
    ASSERT_TRUE(menuVisible());

    startPractice(kTests);
    ASSERT_TRUE(chooserShown());
    drive::closeBox(chooser());
    drive::settle();
    EXPECT_TRUE(menuVisible());
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
}

}  // namespace

// The main menu: its window, hot areas, oval Exam button, focus and close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <array>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include "exam/exam_menu.h"
#include "forms/resources.h"
#include "forms/twips.h"
#include "practice/figure_chooser.h"
#include "practice/hint_window.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/exam_oval.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/test_app.h"

namespace {

// The rest fill of Tests, Education and Options.
const QColor kGreen{128, 255, 128};
// The rest fill of Help and Exit.
const QColor kPink{255, 192, 192};
// The fill of any hot area the pointer has entered.
const QColor kHover{255, 128, 128};
const QString kExitQuestion = QStringLiteral("Are you sure you want exit?");

// Over the window and over no control at all.
constexpr float kBareX = 300;
// Twips in the menu's coordinates, used by drive::move and drive::press like every other position
// here.
constexpr float kBareY = 3000;

// A pointer that does not move sends no move, and every test's window lies where the last
// one's did: two bare points, so at least one move arrives.
void crossBareWindow(Form& menu) {
    // The first move goes 300 twips to the right, so the second is a real move even when the
    // pointer already rests at the bare point.
    drive::move(menu, kBareX + 300, kBareY);
    drive::move(menu, kBareX, kBareY);
}

// The driver rounds to whole pixels; a finer display delivers twips between two pixels, which
// is what a point exactly on a border or a step needs. Sent straight to the receiving control;
// on a window too large for its screen, where its client area shows scrolled.
void sendMouse(QWidget& target, QEvent::Type type, float x, float y,
               Qt::MouseButton button = Qt::NoButton) {
    // Only a Form can be scrolled; a picture or label target gets no scroll correction.
    const auto* form = dynamic_cast<const Form*>(&target);
    // Twips become pixels, and the scrolled offset is taken off. Example: if scrolled() is (10,
    // 0), a point at pixel 58 arrives at local x 48.
    const QPointF local =
        QPointF(static_cast<double>(x) / kTwipsPerPixel, static_cast<double>(y) / kTwipsPerPixel) -
        QPointF(form != nullptr ? form->scrolled() : QPoint());
    // Only a press reports its button as held; a release or a move reports none, as Qt does for
    // those events.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, local, target.mapToGlobal(local), button, held, Qt::NoModifier);
    // sendEvent delivers to the target at once, with no routing to a child under the point.
    QApplication::sendEvent(&target, &event);
}

void moveExactly(QWidget& target, float x, float y) {
    sendMouse(target, QEvent::MouseMove, x, y);
}

bool showsHand(const Form& form) {
    // Both the form's pointer setting and the cursor actually shown must agree.
    return form.mousePointer() == Form::Pointer::Custom &&
           form.cursor().shape() == Qt::BitmapCursor;
}

bool showsArrow(const Form& form) {
    return form.mousePointer() == Form::Pointer::Arrow && form.cursor().shape() == Qt::ArrowCursor;
}

bool showsOrange(const Form5& menu) {
    // Image1 is compared pixel by pixel with the hidden orange copy Image2.
    return menu.Image1.picture().toImage() == menu.Image2.picture().toImage();
}

bool showsViolet(const Form5& menu) {
    return menu.Image1.picture().toImage() == menu.Image3.picture().toImage();
}

struct HotArea {
    const char* name;
    Shape Form5::*shape;
    Label Form5::*caption;
    QColor rest;
    // Left, top, width and height in twips; width and height add to left and top to give the right
    // and bottom borders.
    TwipsRect place;
    float besideX;  // inside the area, beside its caption
    float besideY;
};

std::ostream& operator<<(std::ostream& out, const HotArea& area) {
    return out << area.name;
}

// The index into this array is Destination::area and the slot of MenuLook::fills: 0 Help, 1 Tests,
// 2 Education, 3 Options, 4 Exit.
const std::array<HotArea, 5> kHotAreas{{
    {"Help", &Form5::Shape7, &Form5::Label10, kPink, {510, 5265, 1350, 675}, 600, 5600},
    {"Tests", &Form5::Shape1, &Form5::Label1, kGreen, {3570, 3195, 1575, 975}, 3700, 3700},
    {"Education", &Form5::Shape2, &Form5::Label2, kGreen, {1440, 3735, 1695, 975}, 1500, 4200},
    {"Options", &Form5::Shape4, &Form5::Label4, kGreen, {5550, 3735, 1695, 975}, 7170, 4200},
    {"Exit", &Form5::Shape5, &Form5::Label11, kPink, {6800, 5265, 1350, 675}, 6900, 5600},
}};

// A screen open beside the menu that would ask a question of its own if asked to close.
class SideScreen : public Form {
  public:
    // Placed at the screen's top-left corner, 3000 by 2000 twips, so it stands beside the menu.
    explicit SideScreen(App& app) : Form(app, 3000, 2000) { placeAt(0, 0); }

  protected:
    // Cancel keeps it loaded. CloseTest expects only the menu's question and the side screen
    // unloaded on Ok, so this question must never be asked.
    void Form_QueryUnload(bool& cancel) override {
        cancel = runtime().dialogs.msgBox(QStringLiteral("Leave the side screen?"),
                                          MsgButtons::OkCancel) == MsgResult::Cancel;
    }
};

// What a person sees of the menu, to show that nothing changed.
struct MenuLook {
    // One fill per kHotAreas entry, in that order.
    std::array<QRgb, 5> fills{};
    bool hand = false;
    bool orange = false;
    bool visible = false;
    bool enabled = false;
    QString caption;

    // The defaulted comparison compares every field, so any change to what is seen fails a
    // comparison.
    bool operator==(const MenuLook&) const = default;
};

MenuLook lookOf(const Form5& menu) {
    MenuLook look;
    for (std::size_t i = 0; i < kHotAreas.size(); ++i) {
        // Stores only RGB, so the comparison ignores alpha.
        look.fills[i] = (menu.*kHotAreas[i].shape).fillColor().rgb();
    }
    look.hand = showsHand(menu);
    look.orange = showsOrange(menu);
    look.visible = menu.isVisible();
    look.enabled = menu.inputEnabled();
    look.caption = menu.caption();
    return look;
}

void moveToMiddle(Label& caption) {
    // Halves of the caption's own size in twips: its middle, in its own coordinates.
    drive::move(caption, static_cast<float>(caption.widthTwips()) / 2,
                static_cast<float>(caption.heightTwips()) / 2);
}

class MainMenuTest : public ::testing::Test {
  protected:
    TestApp t;

    Form5& shownMenu() {
        Form5& menu = t->forms.get<Form5>();
        // show is called even when the menu is already shown, then settles.
        menu.show();
        drive::settle();
        return menu;
    }

    // Shown, with the pointer come to rest over the bare window.
    Form5& readyMenu() {
        Form5& menu = shownMenu();
        // Leaves the pointer on the bare window, so every highlight starts at rest and the arrow
        // shows.
        crossBareWindow(menu);
        return menu;
    }

    void expectAllAtRest(const Form5& menu) {
        for (const HotArea& area : kHotAreas) {
            EXPECT_EQ((menu.*area.shape).fillColor(), area.rest) << area.name;
        }
        // At rest the oval shows the violet picture.
        EXPECT_TRUE(showsViolet(menu));
    }
};

TEST_F(MainMenuTest, StartsCentredAtItsSizeTitledWithTheHandPointer) {
    Form5& menu = shownMenu();
    EXPECT_EQ(menu.caption(), QStringLiteral("Pelorin "));
    // A fixed client size of 584 by 456 pixels; equal minimum and maximum sizes mean it cannot be
    // resized.
    EXPECT_EQ(menu.clientSize(), QSize(584, 456));
    EXPECT_EQ(menu.minimumSize(), menu.maximumSize());
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(showsHand(menu));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring can only be checked when the whole frame fits on the screen.
    if (!screenHolds(menu.frameGeometry().size())) {
        GTEST_SKIP() << kScreenTooSmall;
    }
    const QPoint offCentre = menu.geometry().center() - screen.center();
    // The allowance in twips, turned into pixels, leaves room for window frames of different
    // heights and widths.
    EXPECT_LE(std::abs(offCentre.x()), twipsToPixels(kFrameAllowanceWidth));
    EXPECT_LE(std::abs(offCentre.y()), twipsToPixels(kFrameAllowanceHeight));
}

TEST_F(MainMenuTest, CarriesItsOwnIconCursorAndPicture) {
    Form5& menu = shownMenu();
    EXPECT_TRUE(menu.icon().availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(menu.mouseIcon().pixmap().size(), QSize(32, 32));
    // The hot spot of the hand cursor is expected at (12, 1) in its 32 by 32 image.
    EXPECT_EQ(menu.mouseIcon().hotSpot(), QPoint(12, 1));
    EXPECT_EQ(menu.picture().size(), QSize(746, 650));
}

TEST_F(MainMenuTest, StartsAtRestWithTheVioletOvalAndNothingElseLoaded) {
    Form5& menu = shownMenu();
    expectAllAtRest(menu);
    // The two hidden pictures must differ, or showsOrange and showsViolet could not tell them
    // apart.
    EXPECT_NE(menu.Image2.picture().toImage(), menu.Image3.picture().toImage());
    EXPECT_EQ(menu.Image2.picture().toImage(),
              assetPicture(QStringLiteral("exam_orange.bmp")).toImage());
    EXPECT_EQ(menu.Image3.picture().toImage(),
              assetPicture(QStringLiteral("exam_violet.bmp")).toImage());
    EXPECT_TRUE(menu.Image1.isVisible());
    EXPECT_FALSE(menu.Image2.isVisible());
    EXPECT_FALSE(menu.Image3.isVisible());
    // Only the menu itself is loaded at start.
    EXPECT_EQ(t->loadedForms.loaded().size(), 1u);
}

class HotAreaTest : public MainMenuTest, public ::testing::WithParamInterface<HotArea> {};

TEST_P(HotAreaTest, LightsUpAloneWithTheHandAndKeepsItOverItsCaption) {
    const HotArea& area = GetParam();
    Form5& menu = readyMenu();
    // Starting from the arrow proves that the move below brings the hand.
    ASSERT_TRUE(showsArrow(menu));

    drive::move(menu, area.besideX, area.besideY);
    for (const HotArea& other : kHotAreas) {
        // Only the entered area lights up; every other area keeps its rest colour.
        const QColor expected = other.shape == area.shape ? kHover : other.rest;
        EXPECT_EQ((menu.*other.shape).fillColor(), expected) << other.name;
    }
    EXPECT_TRUE(showsHand(menu));

    // The caption takes its own moves, so the window's handler does not run over it.
    Label& caption = menu.*area.caption;
    moveToMiddle(caption);
    EXPECT_EQ((menu.*area.shape).fillColor(), kHover);
    EXPECT_TRUE(showsHand(menu));

    crossBareWindow(menu);
    expectAllAtRest(menu);
    EXPECT_TRUE(showsArrow(menu));
}

TEST_P(HotAreaTest, ItsCaptionAloneDoesNotLightItUp) {
    const HotArea& area = GetParam();
    Form5& menu = readyMenu();
    Label& caption = menu.*area.caption;
    moveToMiddle(caption);
    EXPECT_EQ((menu.*area.shape).fillColor(), area.rest);
    EXPECT_TRUE(showsArrow(menu));
}

// Example for Help: left 510, right 1860, top 5265, bottom 5940; x 510 is outside, 511 inside,
// 1860 outside, 1859 inside.
TEST_P(HotAreaTest, ItsBorderLinesAreOutside) {
    const HotArea& area = GetParam();
    Form5& menu = readyMenu();
    const TwipsRect r = area.place;
    const float left = static_cast<float>(r.left);
    const float top = static_cast<float>(r.top);
    const float right = static_cast<float>(r.left + r.width);
    const float bottom = static_cast<float>(r.top + r.height);
    const float midX = (left + right) / 2;
    const float midY = (top + bottom) / 2;
    struct Probe {
        float x;
        float y;
        bool inside;
    };
    const Probe probes[] = {
        {left, midY, false},     {left + 1, midY, true},   {right, midY, false},
        {right - 1, midY, true}, {midX, top, false},       {midX, top + 1, true},
        {midX, bottom, false},   {midX, bottom - 1, true},
    };
    for (const Probe& probe : probes) {
        // A highlight stays until the bare window is crossed, so each probe starts from rest.
        crossBareWindow(menu);
        moveExactly(menu, probe.x, probe.y);
        const QColor expected = probe.inside ? kHover : area.rest;
        EXPECT_EQ((menu.*area.shape).fillColor(), expected) << probe.x << ", " << probe.y;
        EXPECT_EQ(showsHand(menu), probe.inside) << probe.x << ", " << probe.y;
    }
}

INSTANTIATE_TEST_SUITE_P(MainMenu, HotAreaTest, ::testing::ValuesIn(kHotAreas),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(MainMenuTest, AHighlightStaysUntilTheBareWindowIsCrossed) {
    Form5& menu = readyMenu();
    drive::move(menu, 3700, 3700);  // Tests
    // Both areas stay lit, because no move over the bare window came between them.
    drive::move(menu, 6900, 5600);  // Exit, without crossing the bare window
    EXPECT_EQ(menu.Shape1.fillColor(), kHover);
    EXPECT_EQ(menu.Shape5.fillColor(), kHover);

    // The pointer leaves for another window: no move reaches the menu.
    SideScreen& side = t->forms.get<SideScreen>();
    side.show();
    drive::settle();
    drive::move(side, 1500, 1000);
    EXPECT_EQ(menu.Shape1.fillColor(), kHover);
    EXPECT_EQ(menu.Shape5.fillColor(), kHover);
    EXPECT_TRUE(showsHand(menu));

    crossBareWindow(menu);
    expectAllAtRest(menu);
}

struct OvalProbe {
    float x;
    float y;
    bool onOval;
};

std::ostream& operator<<(std::ostream& out, const OvalProbe& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

std::string ovalProbeName(const ::testing::TestParamInfo<OvalProbe>& test) {
    return "X" + spelledNumber(test.param.x) + "Y" + spelledNumber(test.param.y);
}

class ExamButtonTest : public MainMenuTest, public ::testing::WithParamInterface<OvalProbe> {};

TEST_P(ExamButtonTest, TurnsOrangeWithTheHandOnTheOvalOnly) {
    const OvalProbe p = GetParam();
    Form5& menu = readyMenu();
    // Start from the opposite look, so the move has to change it.
    if (p.onOval) {
        crossBareWindow(menu);
    } else {
        moveExactly(menu.Image1, 1215, 800);
    }
    ASSERT_EQ(showsOrange(menu), !p.onOval);

    moveExactly(menu.Image1, p.x, p.y);
    EXPECT_EQ(showsOrange(menu), p.onOval);
    EXPECT_EQ(showsViolet(menu), !p.onOval);
    EXPECT_EQ(showsHand(menu), p.onOval);
    EXPECT_EQ(showsArrow(menu), !p.onOval);
}

// Positions in twips within Image1; the first five are checked against ExamOvalHitTest on the
// oval's staircase edges.
const OvalProbe kOffOval[] = {{0, 0, false},     {869, 59, false},   {44, 674, false},
                              {1561, 59, false}, {869, 1546, false}, {2429, 1604, false}};
const OvalProbe kOnOval[] = {
    {1215, 0, true}, {0, 800, true}, {870, 59, true}, {45, 674, true}, {1560, 59, true}};

INSTANTIATE_TEST_SUITE_P(OffTheOval, ExamButtonTest, ::testing::ValuesIn(kOffOval), ovalProbeName);
INSTANTIATE_TEST_SUITE_P(OnTheOval, ExamButtonTest, ::testing::ValuesIn(kOnOval), ovalProbeName);

class ExamPressTest : public MainMenuTest, public ::testing::WithParamInterface<OvalProbe> {};

TEST_P(ExamPressTest, OffTheOvalDoesNothing) {
    const OvalProbe p = GetParam();
    Form5& menu = readyMenu();
    moveExactly(menu.Image1, p.x, p.y);
    const MenuLook before = lookOf(menu);
    // Neither the left nor the right button may do anything off the oval.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        sendMouse(menu.Image1, QEvent::MouseButtonPress, p.x, p.y, button);
        sendMouse(menu.Image1, QEvent::MouseButtonRelease, p.x, p.y, button);
    }
    EXPECT_EQ(lookOf(menu), before);
    EXPECT_EQ(t->loadedForms.loaded().size(), 1u);
    EXPECT_TRUE(t.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ExamPressTest, ::testing::ValuesIn(kOffOval), ovalProbeName);

class ExamOpenTest : public MainMenuTest, public ::testing::WithParamInterface<OvalProbe> {};

TEST_P(ExamOpenTest, OnTheOvalOpensTheExamMenuInTheMenusPlace) {
    const OvalProbe p = GetParam();
    Form5& menu = readyMenu();
    // The press alone opens the exam menu; nothing waits for the release.
    sendMouse(menu.Image1, QEvent::MouseButtonPress, p.x, p.y, Qt::RightButton);
    ASSERT_TRUE(t->forms.isLoaded<frmExamen>());
    EXPECT_TRUE(t->forms.get<frmExamen>().isVisible());
    EXPECT_FALSE(menu.isVisible());
    // The release still goes to Image1, so the right button is not left held.
    sendMouse(menu.Image1, QEvent::MouseButtonRelease, p.x, p.y, Qt::RightButton);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ExamOpenTest, ::testing::ValuesIn(kOnOval), ovalProbeName);

// Where each button leads: a press with any button beside the caption, or a click on it.
struct Destination {
    const char* name;
    std::size_t area;  // index into kHotAreas
    bool (*opened)(App&);
    bool menuStays;
    // The PracticeMode expected after opening: 1 for Tests, 2 for Education, 0 for Help and
    // Options.
    std::int16_t practiceMode;
};

std::ostream& operator<<(std::ostream& out, const Destination& d) {
    return out << d.name;
}

bool chooserShown(App& app) {
    return app.forms.isLoaded<frmNumber>() && app.forms.get<frmNumber>().isVisible();
}
bool optionsShown(App& app) {
    return app.forms.isLoaded<Options>() && app.forms.get<Options>().isVisible();
}
bool hintShown(App& app) {
    return app.forms.isLoaded<frmHint>() && app.forms.get<frmHint>().isVisible();
}

const Destination kDestinations[] = {
    {"Help", 0, hintShown, true, 0},
    {"Tests", 1, chooserShown, false, 1},
    {"Education", 2, chooserShown, false, 2},
    {"Options", 3, optionsShown, true, 0},
};

class DestinationTest : public MainMenuTest,
                        public ::testing::WithParamInterface<std::tuple<Destination, bool>> {};

TEST_P(DestinationTest, OpensItsScreen) {
    const auto [d, byPress] = GetParam();
    const HotArea& area = kHotAreas[d.area];
    Form5& menu = readyMenu();
    if (byPress) {
        // A press with the right button beside the caption, to show that any button presses.
        drive::pressAt(menu, area.besideX, area.besideY, Qt::RightButton);
    } else {
        drive::click(menu.*area.caption);
    }
    EXPECT_TRUE(d.opened(t.app()));
    EXPECT_EQ(menu.isVisible(), d.menuStays);
    EXPECT_TRUE(menu.inputEnabled());
    EXPECT_EQ(t->module1.PracticeMode, d.practiceMode);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, DestinationTest,
                         ::testing::Combine(::testing::ValuesIn(kDestinations), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DestinationTest::ParamType>& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "ByPress" : "ByClick");
                         });

// The chooser opens centred over the menu, with its All table disc where Tests was: a second
// press taken as a press would choose the whole table and open the Tests screen.
TEST_F(MainMenuTest, ADoubleClickOnTestsOpensOnlyTheChooser) {
    Form5& menu = readyMenu();
    const HotArea& tests = kHotAreas[1];
    // Aims at the middle of the Tests area: 3570 + 1575 / 2 = 4357 across and 3195 + 975 / 2 =
    // 3682 down, integer halves.
    drive::doubleClick(menu, static_cast<float>(tests.place.left + tests.place.width / 2),
                       static_cast<float>(tests.place.top + tests.place.height / 2));
    EXPECT_TRUE(chooserShown(t.app()));
    EXPECT_FALSE(t->forms.isLoaded<Form1>());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(t->module1.PracticeMode, 1);
}

TEST_F(MainMenuTest, TheWelcomeTitleOpensTheAboutBoxAndDisablesTheMenu) {
    Form5& menu = readyMenu();
    drive::click(menu.Label5);
    // The click beeps once and opens the About box, whose opening disables the menu.
    EXPECT_EQ(t.beep.count, 1);
    ASSERT_TRUE(t->forms.isLoaded<frmAbout>());
    EXPECT_TRUE(t->forms.get<frmAbout>().isVisible());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(menu.inputEnabled());
}

TEST_F(MainMenuTest, OnlyTheBareWindowTurnsTheOvalBackToViolet) {
    Form5& menu = readyMenu();
    moveExactly(menu.Image1, 1215, 800);
    // Entering a hot area lights that area but leaves the oval orange.
    drive::move(menu, 3700, 3700);  // Tests: a hot area changes nothing else
    EXPECT_TRUE(showsOrange(menu));
    EXPECT_EQ(menu.Shape1.fillColor(), kHover);
    crossBareWindow(menu);
    EXPECT_TRUE(showsViolet(menu));
    EXPECT_TRUE(showsArrow(menu));
}

TEST_F(MainMenuTest, TheWelcomeTitleBringsBackTheHandAndNothingElse) {
    Form5& menu = readyMenu();
    drive::move(menu, 600, 5600);      // Help lights up
    // (10, 10) lies in a cut corner of the oval, so the arrow returns.
    moveExactly(menu.Image1, 10, 10);  // a corner of the oval: the arrow
    ASSERT_TRUE(showsArrow(menu));
    drive::move(menu, 4000, 600);  // the welcome title
    EXPECT_TRUE(showsHand(menu));
    // The welcome title brings back the hand only; the Help highlight and the violet oval stay as
    // they were.
    EXPECT_EQ(menu.Shape7.fillColor(), kHover);
    EXPECT_TRUE(showsViolet(menu));
    EXPECT_EQ(t.beep.count, 0);

    crossBareWindow(menu);
    EXPECT_TRUE(showsArrow(menu));
}

TEST_F(MainMenuTest, TheWelcomeTitleBeepsWhenClicked) {
    Form5& menu = readyMenu();
    drive::click(menu.Label5);
    EXPECT_EQ(t.beep.count, 1);
}

struct FocusCase {
    const char* name;
    // Twips within Image1; (1215, 800) is on the oval and (10, 10) in a cut corner.
    float ovalX;  // where the pointer last was over the Exam picture
    float ovalY;
    bool hand;
};

std::ostream& operator<<(std::ostream& out, const FocusCase& c) {
    return out << c.name;
}

class FocusTest : public MainMenuTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, ActivatingTheMenuAgainClearsItsHighlightsButNotItsPointer) {
    if (!platformActivatesWindows()) {
        GTEST_SKIP() << kNoWindowActivation;
    }
    const FocusCase& c = GetParam();
    Form5& menu = readyMenu();
    drive::move(menu, 3700, 3700);  // Tests
    drive::move(menu, 1500, 4200);  // Education
    moveExactly(menu.Image1, c.ovalX, c.ovalY);
    ASSERT_EQ(menu.Shape2.fillColor(), kHover);
    ASSERT_EQ(showsHand(menu), c.hand);

    SideScreen& side = t->forms.get<SideScreen>();
    side.show();
    drive::settle();
    // The menu must really lose activation, or activating it would be no event at all.
    ASSERT_FALSE(menu.isActiveWindow());
    menu.activateWindow();
    drive::settle();
    ASSERT_TRUE(menu.isActiveWindow());

    expectAllAtRest(menu);
    // Activation resets the fills and the oval, but keeps whichever pointer the last move chose.
    EXPECT_EQ(showsHand(menu), c.hand);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, FocusTest,
                         ::testing::Values(FocusCase{"HandOverTheOval", 1215, 800, true},
                                           FocusCase{"ArrowOverACorner", 10, 10, false}),
                         [](const auto& named) { return std::string(named.param.name); });

// As a screen that took the menu's place does when it closes.
TEST_F(MainMenuTest, ShowingTheMenuAgainClearsItsHighlights) {
    Form5& menu = readyMenu();
    drive::move(menu, 6900, 5600);  // Exit
    moveExactly(menu.Image1, 1215, 800);
    SideScreen& side = t->forms.get<SideScreen>();
    side.show();
    // Hiding the menu while the side screen is shown mirrors a screen that takes its place; the
    // menu is shown again before the side screen hides.
    menu.hide();
    drive::settle();
    menu.show();
    side.hide();
    drive::settle();
    expectAllAtRest(menu);
}

// The first three values index the buttons array in close, so their order must stay left, right,
// middle.
enum class CloseWay { ExitPressLeft, ExitPressRight, ExitPressMiddle, ExitClick, CloseBox };

std::ostream& operator<<(std::ostream& out, CloseWay way) {
    // Indexed by the enum's value, in the same order as its declaration.
    constexpr const char* names[] = {"ExitPressLeft", "ExitPressRight", "ExitPressMiddle",
                                     "ExitClick", "CloseBox"};
    return out << names[static_cast<int>(way)];
}

class CloseTest : public MainMenuTest,
                  public ::testing::WithParamInterface<std::tuple<CloseWay, MsgResult>> {
  protected:
    // Somewhere to let go of the button once the menu may be gone.
    QWidget desk_;

    // Points the pointer at the way of closing first, so closing itself moves nothing.
    void aim(Form5& menu, CloseWay way) {
        if (way == CloseWay::ExitClick) {
            // Over the Exit caption, in its own twips.
            drive::move(menu.Label11, 300, 200);
        } else if (way != CloseWay::CloseBox) {
            // The Exit area, beside its caption; CloseBox needs no pointer.
            drive::move(menu, 6900, 5600);
        }
    }

    void close(Form5& menu, CloseWay way) {
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        switch (way) {
            case CloseWay::ExitPressLeft:
            case CloseWay::ExitPressRight:
            case CloseWay::ExitPressMiddle: {
                // The enum value 0, 1 or 2 picks the mouse button.
                const Qt::MouseButton button = buttons[static_cast<int>(way)];
                QPointer<Form5> alive(&menu);
                drive::press(menu, 6900, 5600, button);
                letGo(alive, button);
                break;
            }
            case CloseWay::ExitClick:
                drive::click(menu.Label11);
                break;
            case CloseWay::CloseBox:
                drive::closeBox(menu);
                break;
        }
    }

    // The menu may be destroyed or hidden by the press; the release then goes to desk_, so a
    // button is never left held.
    void letGo(const QPointer<Form5>& menu, Qt::MouseButton button) {
        if (menu && menu->isVisible()) {
            drive::release(*menu, 6900, 5600, button);
            return;
        }
        desk_.resize(100, 100);
        desk_.show();
        // desk_ is shown only when needed and is left out of the visibility check at the end.
        drive::release(desk_, 150, 150, button);
    }
};

TEST_P(CloseTest, AsksOnceAndEndsOnOkOnly) {
    const auto [way, answer] = GetParam();
    Form5& menu = readyMenu();
    SideScreen& side = t->forms.get<SideScreen>();
    side.show();
    drive::settle();
    // Activates the menu so the close acts on it and not on the side screen shown last.
    menu.activateWindow();
    drive::settle();
    aim(menu, way);
    // Taken after aim, so that a Cancel must leave the look exactly as it was.
    const MenuLook before = lookOf(menu);
    const QPointer<Form5> menuAlive(&menu);
    const QPointer<SideScreen> sideAlive(&side);

    t.dialogs.expect(kExitQuestion, answer);
    close(menu, way);

    // Exactly one box, so the side screen's own question was never asked.
    ASSERT_EQ(t.dialogs.shown().size(), 1u);
    const ShownBox& box = t.dialogs.shown()[0];
    EXPECT_EQ(box.text, kExitQuestion);
    EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.title, QStringLiteral("Pelorin "));

    if (answer == MsgResult::Cancel) {
        EXPECT_FALSE(t->ended());
        ASSERT_TRUE(menuAlive);
        EXPECT_EQ(lookOf(menu), before);
        EXPECT_TRUE(t->forms.isLoaded<Form5>());
        EXPECT_TRUE(side.isVisible());
        return;
    }
    EXPECT_TRUE(t->ended());
    // On Ok every form is unloaded, the side screen included, despite its QueryUnload.
    EXPECT_FALSE(t->forms.isLoaded<Form5>());
    EXPECT_FALSE(t->forms.isLoaded<SideScreen>());
    EXPECT_TRUE(!menuAlive || !menuAlive->isVisible());
    EXPECT_TRUE(!sideAlive || !sideAlive->isVisible());
    // No window but desk_ may stay visible once the program has ended.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &desk_) {
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, CloseTest,
    ::testing::Combine(::testing::Values(CloseWay::ExitPressLeft, CloseWay::ExitPressRight,
                                         CloseWay::ExitPressMiddle, CloseWay::ExitClick,
                                         CloseWay::CloseBox),
                       ::testing::Values(MsgResult::Cancel, MsgResult::Ok)),
    [](const ::testing::TestParamInfo<CloseTest::ParamType>& test) {
        // Names such as OkAfterExitClick or CancelAfterCloseBox, ten cases in all.
        std::ostringstream name;
        name << (std::get<1>(test.param) == MsgResult::Ok ? "Ok" : "Cancel") << "After"
             << std::get<0>(test.param);
        return name.str();
    });

}  // namespace

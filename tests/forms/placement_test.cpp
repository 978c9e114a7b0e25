// Windows stay on the screen, title bar first, and lines stay visible at every scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <vector>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "exam/results_screen.h"
#include "forms/placement.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/open_screens.h"
#include "support/platform_limits.h"
#include "support/test_app.h"

namespace {

struct PlacementCase {
    const char* name;
    QRect frame;
    QRect area;
    QPoint expected;
};

// 1366 x 768 at 150 %, less a panel of 30 pixels at the top: 911 x 512 logical pixels.
const QRect kSmallArea{0, 30, 911, 482};

const PlacementCase kPlacements[] = {
    {"InsideStaysPut", {100, 100, 300, 200}, kSmallArea, {100, 100}},
    {"PastTheBottomRightMovesIn", {800, 400, 300, 200}, kSmallArea, {611, 312}},
    {"AboveTheTopComesDown", {100, -12, 300, 200}, kSmallArea, {100, 30}},
    {"LeftOfTheAreaComesRight", {-40, 100, 300, 200}, kSmallArea, {0, 100}},
    {"TallerThanTheAreaStartsAtItsTop", {100, -61, 435, 621}, kSmallArea, {100, 30}},
    {"WiderThanTheAreaStartsAtItsLeft", {50, 40, 1000, 200}, kSmallArea, {0, 40}},
    {"ASecondScreenOnTheRight", {1300, 900, 300, 200}, {1280, 0, 1024, 768}, {1300, 568}},
};

class KeepInsideTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(KeepInsideTest, MovesTheFrameIntoTheAreaTitleBarFirst) {
    EXPECT_EQ(keepInside(GetParam().frame, GetParam().area), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, KeepInsideTest, ::testing::ValuesIn(kPlacements), CaseName());

TEST(CentredInTest, CentresWhatFitsAndPutsWhatDoesNotAtTheTop) {
    EXPECT_EQ(centredIn({311, 182}, kSmallArea), QPoint(300, 180));
    // The results screen with its frame: 435 x 621 on the small screen.
    EXPECT_EQ(centredIn({435, 621}, kSmallArea), QPoint(238, 30));
}

struct ViewCase {
    const char* name;
    QSize client;
    QSize room;
    QSize expected;
};

// Scroll bars 16 pixels thick; the room is 1366 x 768 at 150 % less the frame.
const ViewCase kViewCases[] = {
    {"FitsAsItIs", {430, 457}, {906, 482}, {430, 457}},
    {"FitsExactly", {906, 482}, {906, 482}, {906, 482}},
    {"TallerShowsAsMuchAsIsHigh", {430, 591}, {906, 482}, {430, 482}},
    {"OnePixelTooTall", {430, 483}, {906, 482}, {430, 482}},
    {"WiderShowsAsMuchAsIsWide", {1000, 300}, {906, 482}, {906, 300}},
    {"TallerWithNoRoomForItsBar", {900, 591}, {906, 482}, {890, 466}},
    {"WiderWithNoRoomForItsBar", {1000, 470}, {906, 482}, {890, 466}},
    {"TallerAndWider", {1000, 600}, {906, 482}, {890, 466}},
};

class ClientViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ClientViewTest, ShowsWhatFitsBesideTheScrollBars) {
    EXPECT_EQ(clientView(GetParam().client, GetParam().room, 16), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientViewTest, ::testing::ValuesIn(kViewCases), CaseName());

struct FrameCase {
    const char* name;
    QMargins measured;
    qreal ratio;
    QMargins expected;
};

// Wine at 150 % without a window manager: a caption of 23 pixels and no border read as
// (-1, 15, -1, -1); taken as it stands, the results screen ended 2 pixels below the screen.
const FrameCase kFrameCases[] = {
    {"WholeRatioAsMeasured", {4, 23, 4, 4}, 1.0, {4, 23, 4, 4}},
    {"DoubleAsMeasured", {2, 12, 2, 2}, 2.0, {2, 12, 2, 2}},
    {"FractionalRatioAPixelWider", {3, 15, 3, 3}, 1.5, {4, 16, 4, 4}},
    {"RoundedBelowNothing", {-1, 15, -1, -1}, 1.5, {1, 16, 1, 1}},
    {"BelowNothingAtAWholeRatio", {-1, 20, 0, -2}, 1.0, {0, 20, 0, 0}},
    {"QuarterSteps", {1, 19, 1, 1}, 1.25, {2, 20, 2, 2}},
};

class MeasuredFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MeasuredFrameTest, CoversWhatRoundingHid) {
    EXPECT_EQ(measuredFrame(GetParam().measured, GetParam().ratio), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Margins, MeasuredFrameTest, ::testing::ValuesIn(kFrameCases), CaseName());

// On the screen the tests run on: every window of the program whose frame is taller than the
// screen's available area starts at its top. Run on a small screen at 150 % by ctest's
// "placement on a small screen" entry; on a larger screen there is nothing to see.
struct SmallScreenCase {
    const char* name;
    std::function<Form&(TestApp&)> open;
};

Form& results(TestApp& t) {
    return t->forms.get<frmResults>();
}

Form& examRun(TestApp& t) {
    t->module1.ExamLevel = 3;
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    return t->forms.get<startExamen>();
}

Form& about(TestApp& t) {
    t->forms.get<Form5>().show();
    return t->forms.get<frmAbout>();
}

const SmallScreenCase kSmallScreenCases[] = {
    {"Results", results},
    {"ExamRun", examRun},
    {"MainMenu", [](TestApp& t) -> Form& { return t->forms.get<Form5>(); }},
    {"AboutBox", about}};

class SmallScreenPlacementTest : public ::testing::TestWithParam<SmallScreenCase> {};

TEST_P(SmallScreenPlacementTest, TheWholeFrameOrAtLeastItsTitleBarIsOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.height() > 700) {
        GTEST_SKIP() << "the screen is large enough for every window";
    }
    TestApp t;
    Form& window = GetParam().open(t);
    window.show();
    drive::settle();
    const QRect frame = window.frameGeometry();
    EXPECT_GE(frame.top(), area.top()) << "the title bar is above the screen";
    EXPECT_GE(frame.left(), area.left());
    if (frame.width() <= area.width()) {
        EXPECT_LE(frame.right(), area.right());
    }
    if (frame.height() <= area.height()) {
        EXPECT_LE(frame.bottom(), area.bottom());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SmallScreenPlacementTest, ::testing::ValuesIn(kSmallScreenCases),
                         CaseName());

bool scrolls(const QWidget& window) {
    for (const Qt::Orientation way : {Qt::Horizontal, Qt::Vertical}) {
        if (const QScrollBar* bar = drive::scrollBarOf(window, way); bar && bar->isVisible()) {
            return true;
        }
    }
    return false;
}

// On the screen the tests run on, whatever its size: every window wholly inside the available
// area, shown at its full size where that fits, and each control the keyboard reaches in sight
// when it has the focus. Run on small screens by ctest's entries for them.
class ReachableTest : public ::testing::TestWithParam<ScreenOpening> {
  protected:
    ReachableTest() : window(GetParam().open(t)) { drive::settle(); }

    // Where the client area can be seen: on the window beside its scroll bars, on the screen.
    QRect sight() const {
        const QRect view(window.mapToGlobal(window.view().topLeft()), window.view().size());
        return view & window.screen()->availableGeometry();
    }

    // Whether as much of the control shows as there is room for, from its start: all of it
    // where it fits, else from its start to the far edge of the sight.
    bool inSight(const QWidget& control) const {
        const QRect place = onScreen(control);
        const QRect shown = place & sight();
        const QRect room = sight();
        const auto ends = [](bool fits, int shownEnd, int placeEnd, int roomEnd) {
            return shownEnd == (fits ? placeEnd : roomEnd);
        };
        return !shown.isEmpty() && shown.topLeft() == place.topLeft() &&
               ends(place.width() <= room.width(), shown.right(), place.right(), room.right()) &&
               ends(place.height() <= room.height(), shown.bottom(), place.bottom(), room.bottom());
    }

    // Where the control lies, as far as it lies on the client area: a caption may reach past it.
    QRect onScreen(const QWidget& control) const {
        const QRect client(window.mapToGlobal(-window.scrolled()), window.clientSize());
        return QRect(control.mapToGlobal(QPoint(0, 0)), control.size()) & client;
    }

    // The bottom row of the client area, on the screen.
    QPoint bottomOnScreen() const {
        return window.mapToGlobal(
            QPoint(0, window.clientSize().height() - 1 - window.scrolled().y()));
    }

    // The controls in Tab's order, from a window without focus, each in sight as Tab leaves it.
    std::vector<QWidget*> tabRound() {
        int stop = 0;
        return drive::tabRound(window, [this, &stop](QWidget& focused) {
            EXPECT_TRUE(inSight(focused)) << "out of sight with the focus: stop " << ++stop;
        });
    }

    TestApp t;
    Form& window;
};

const ScreenOpening kAllScreens[] = {
    {"MainMenu", open_screen::shown<Form5>},     {"Tests", open_screen::tests},
    {"Education", open_screen::education},       {"FigureChooser", open_screen::shown<frmNumber>},
    {"Help", open_screen::shown<frmHint>},       {"Options", open_screen::shown<Options>},
    {"ExamMenu", open_screen::shown<frmExamen>}, {"ExamSetup", open_screen::examSetup},
    {"ExamRun", open_screen::examRun},           {"ExamResult", open_screen::examResult},
    {"Results", open_screen::shown<frmResults>}, {"About", open_screen::about},
};

TEST_P(ReachableTest, TheWindowIsInsideTheAreaAtItsFullSizeWhereItFits) {
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "frame " << window.frameGeometry().top() << " to " << window.frameGeometry().bottom()
        << ", area " << area.top() << " to " << area.bottom();
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize outer = window.clientSize() + frame;
    const bool fits = outer.width() <= area.width() && outer.height() <= area.height();
    EXPECT_EQ(window.size() == window.clientSize(), fits);
    EXPECT_EQ(scrolls(window), !fits);
}

// A mouse user drags the bar to its end, or turns the wheel, and sees the last of the client
// area; back at the top, the first.
TEST_P(ReachableTest, TheBarAndTheWheelReachBothEnds) {
    if (QScrollBar* bar = drive::scrollBarOf(window, Qt::Vertical)) {
        bar->setValue(bar->maximum());
        drive::settle();
    }
    EXPECT_TRUE(sight().contains(bottomOnScreen()));
    for (int turn = 0; turn < 40; ++turn) {
        const QPointF middle = QRectF(window.rect()).center();
        QWheelEvent up(middle, window.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &up);
    }
    EXPECT_EQ(window.scrolled().y(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ReachableTest, ::testing::ValuesIn(kAllScreens), CaseName());

// A window far taller than any screen, 200 x 3000 pixels, for the scrolling on its own.
class TallForm : public Form {
  public:
    explicit TallForm(App& app)
        : Form(app, 3000, 45000),
          top(this, QStringLiteral("1"), {300, 600, 1500, 450}),
          bottom(this, QStringLiteral("2"), {300, 44100, 1500, 450}),
          caption(this, QStringLiteral("Caption"), {300, 1500, 1500, 450}) {}

    TextBox top;
    TextBox bottom;
    Label caption;
    QPointF lastMove;

  protected:
    void Form_MouseMove(int, int, float x, float y) override { lastMove = QPointF(x, y); }
};

// What a window leaves of the area's height or width for a frame it only assumed: nothing once
// it has a frame; where the platform draws none (Windows' test platform), the assumed one;
// and where the scale is fractional, the pixel each side a measured frame is widened by.
int roomLeftForAFrame(const QWidget& window, Qt::Orientation way) {
    const QMargins left = frameAround(window) - reportedFrame(window);
    return way == Qt::Vertical ? left.top() + left.bottom() : left.left() + left.right();
}

class TallWindowTest : public ::testing::Test {
  protected:
    TallWindowTest() : window(t->forms.get<TallForm>()) {
        window.show();
        drive::settle();
    }

    bool inSight(const QWidget& control) const {
        return window.rect().contains(QRect(control.mapTo(&window, QPoint(0, 0)), control.size()));
    }

    void scrollToEnd() {
        QScrollBar* bar = drive::scrollBarOf(window, Qt::Vertical);
        ASSERT_NE(bar, nullptr);
        bar->setValue(bar->maximum());
        drive::settle();
        ASSERT_GT(window.scrolled().y(), 0);
    }

    TestApp t;
    TallForm& window;
};

TEST_F(TallWindowTest, FillsTheAreasHeightWithItsTitleBarAtTheTop) {
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().top(), area.top());
    EXPECT_EQ(window.frameGeometry().bottom(),
              area.bottom() - roomLeftForAFrame(window, Qt::Vertical));
    ASSERT_TRUE(scrolls(window));
    EXPECT_EQ(window.width(),
              window.clientSize().width() + drive::scrollBarOf(window, Qt::Vertical)->width());
}

TEST_F(TallWindowTest, TheFocusedControlComesIntoSight) {
    ASSERT_FALSE(inSight(window.bottom));
    window.bottom.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(inSight(window.bottom));
    window.top.setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(inSight(window.top));
}

// The window's handlers see the client area's coordinates, wherever it is scrolled to.
TEST_F(TallWindowTest, TheMouseIsWhereTheClientAreaIs) {
    scrollToEnd();
    const float nearTheEnd = pixelsToTwips(window.clientSize().height() - 20);
    drive::move(window, 1500, nearTheEnd);
    ASSERT_GT(window.scrolled().y(), 0);
    EXPECT_EQ(window.lastMove, QPointF(1500, nearTheEnd));
}

// The background picture scrolls with the controls: its last row shows at the bottom.
TEST_F(TallWindowTest, ThePictureScrollsWithTheControls) {
    QPixmap picture(window.clientSize());
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, picture.width(), picture.height() - 10, Qt::yellow);
    window.setPicture(picture);
    scrollToEnd();
    const QImage shown = window.grab().toImage();
    const QPoint bottom(static_cast<int>(10 * shown.devicePixelRatio()), shown.height() - 2);
    EXPECT_EQ(shown.pixelColor(bottom), QColor(Qt::blue));
}

TEST_F(TallWindowTest, AControlPlacedWhileScrolledGoesToItsPlaceOnTheClientArea) {
    scrollToEnd();
    window.caption.moveTwips(300, 43500);
    EXPECT_EQ(window.caption.y(), twipsToPixels(43500) - window.scrolled().y());
    EXPECT_TRUE(inSight(window.caption));
}

// A window far wider than any screen, 3000 x 200 pixels: the same sideways.
class WideForm : public Form {
  public:
    explicit WideForm(App& app)
        : Form(app, 45000, 3000),
          left(this, QStringLiteral("1"), {600, 300, 1500, 450}),
          right(this, QStringLiteral("2"), {43500, 300, 1500, 450}) {}

    TextBox left;
    TextBox right;
    QPointF lastMove;

  protected:
    void Form_MouseMove(int, int, float x, float y) override { lastMove = QPointF(x, y); }
};

TEST(WideWindowTest, FillsTheAreasWidthAndScrollsSideways) {
    TestApp t;
    WideForm& window = t->forms.get<WideForm>();
    window.show();
    drive::settle();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().left(), area.left());
    EXPECT_EQ(window.frameGeometry().right(),
              area.right() - roomLeftForAFrame(window, Qt::Horizontal));
    QScrollBar* bar = drive::scrollBarOf(window, Qt::Horizontal);
    ASSERT_TRUE(bar != nullptr && bar->isVisible());
    EXPECT_EQ(window.height(), window.clientSize().height() + bar->height());

    window.right.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(window.rect().contains(
        QRect(window.right.mapTo(&window, QPoint(0, 0)), window.right.size())));
    ASSERT_GT(window.scrolled().x(), 0);
    const float shownLeft = pixelsToTwips(window.scrolled().x() + 20);
    drive::move(window, shownLeft, 1500);
    EXPECT_EQ(window.lastMove, QPointF(shownLeft, 1500));
}

// Nothing may have the focus or a selection: a blinking text cursor would differ from one
// picture to the next, and a box selects its text as the focus arrives.
QImage look(QWidget& window) {
    drive::settle();
    if (QWidget* focused = window.focusWidget()) {
        focused->clearFocus();
    }
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        box->deselect();
    }
    return window.grab().toImage();
}

// On a screen where every window fits: one that grew too tall and came back looks exactly as
// one that never scrolled, and kept what it showed.
class FitsAgainTest : public ReachableTest {};

TEST_P(FitsAgainTest, LooksAsBefore) {
    const QSize client = window.clientSize();
    if (scrolls(window)) {
        GTEST_SKIP() << kScreenTooSmall;
    }
    window.setClientSize(client + QSize(0, window.screen()->availableGeometry().height()));
    ASSERT_TRUE(scrolls(window));
    drive::scrollBarOf(window, Qt::Vertical)
        ->setValue(drive::scrollBarOf(window, Qt::Vertical)->maximum());
    window.setClientSize(client);
    EXPECT_EQ(window.size(), client);
    EXPECT_FALSE(scrolls(window));
    TestApp fresh;
    Form& unscrolled = GetParam().open(fresh);
    EXPECT_TRUE(look(window) == look(unscrolled));
}

INSTANTIATE_TEST_SUITE_P(Screens, FitsAgainTest, ::testing::ValuesIn(kAllScreens), CaseName());

class TabInSightTest : public ReachableTest {};

TEST_P(TabInSightTest, TabBringsEveryControlIntoSight) {
    const std::vector<QWidget*> forward = tabRound();
    ASSERT_FALSE(forward.empty());
    // Back again from the last: each control comes into sight from below as from above.
    for (auto control = forward.rbegin(); control != forward.rend(); ++control) {
        (*control)->setFocus(Qt::BacktabFocusReason);
        drive::settle();
        EXPECT_TRUE(inSight(**control));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TabInSightTest, ::testing::ValuesIn(kKeyboardScreens),
                         CaseName());

// The main menu's upper rule, the exam menu's rule, the results header's top border: each is one
// pixel thick in twips and must cover at least one device pixel at every scale.
struct LineCase {
    const char* name;
    double scale;  // 0: as the screen the tests run on draws the window
};

class LineWidthTest : public ::testing::TestWithParam<LineCase> {
  protected:
    // The window drawn at the scale, as the window system would draw it.
    QImage drawn(QWidget& window) {
        if (GetParam().scale == 0) {
            scale_ = window.devicePixelRatioF();
            return window.grab().toImage();
        }
        const double scale = scale_ = GetParam().scale;
        QImage image(static_cast<int>(std::ceil(window.width() * scale)),
                     static_cast<int>(std::ceil(window.height() * scale)), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        window.render(&image);
        return image;
    }

    // Whether a dark pixel lies in the device rows that logical row y covers, at logical x.
    bool darkAround(const QImage& image, int x, int y) {
        const double scale = scale_;
        const int column = static_cast<int>(x * scale);
        for (int row = static_cast<int>(std::floor(y * scale)) - 1;
             row <= static_cast<int>(std::ceil((y + 1) * scale)); ++row) {
            if (qGray(image.pixel(column, row)) < 96) {
                return true;
            }
        }
        return false;
    }

    TestApp t;
    double scale_ = 1;
};

TEST_P(LineWidthTest, TheMainMenusRulesShow) {
    Form5& menu = t->forms.get<Form5>();
    const QImage image = drawn(menu);
    EXPECT_TRUE(darkAround(image, 300, 143)) << "upper rule";  // Line1 at 2145 twips
    EXPECT_TRUE(darkAround(image, 300, 160)) << "lower rule";  // Line2 at 2400 twips
}

TEST_P(LineWidthTest, TheExamMenusRuleShows) {
    const QImage image = drawn(t->forms.get<frmExamen>());
    EXPECT_TRUE(darkAround(image, 200, 78));  // Line1 at 1170 twips
}

TEST_P(LineWidthTest, TheResultsHeaderCellsKeepAllFourBorders) {
    frmResults& screen = t->forms.get<frmResults>();
    const QImage image = drawn(screen);
    for (const Label* header : {&screen.Label5, &screen.Label7, &screen.Label6, &screen.Label1}) {
        const QRect cell = header->geometry();
        const int middle = cell.center().x();
        EXPECT_TRUE(darkAround(image, middle, cell.top()))
            << "top of " << header->caption().toStdString();
        EXPECT_TRUE(darkAround(image, middle, cell.bottom()))
            << "bottom of " << header->caption().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, LineWidthTest,
    ::testing::Values(LineCase{"AsTheScreenDraws", 0}, LineCase{"Percent100", 1.0},
                      LineCase{"Percent125", 1.25}, LineCase{"Percent150", 1.5},
                      LineCase{"Percent175", 1.75}, LineCase{"Percent200", 2.0}),
    CaseName());

}  // namespace

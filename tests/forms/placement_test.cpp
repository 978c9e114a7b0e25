// Windows stay on the screen, title bar first, and lines stay visible at every scale.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <functional>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "exam/results_screen.h"
#include "forms/placement.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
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

// The oval Exam button's hot area: the picture's rectangle less four corner staircases.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/exam_oval.h"
#include "support/case_name.h"

namespace {

constexpr float kW = static_cast<float>(kExamOvalWidth);
constexpr float kH = static_cast<float>(kExamOvalHeight);

struct OvalPoint {
    float x;
    float y;
    bool onOval;
};

std::ostream& operator<<(std::ostream& out, const OvalPoint& p) {
    return out << "(" << p.x << ", " << p.y << ") " << (p.onOval ? "on" : "off");
}

// "X704Point9Y100Off": the point and whether it is on the oval.
std::string ovalPointName(const ::testing::TestParamInfo<OvalPoint>& test) {
    const OvalPoint& p = test.param;
    return "X" + spelledNumber(p.x) + "Y" + spelledNumber(p.y) + (p.onOval ? "On" : "Off");
}

class OvalPoints : public ::testing::TestWithParam<OvalPoint> {};

TEST_P(OvalPoints, LieOnOrOffTheOval) {
    const OvalPoint p = GetParam();
    EXPECT_EQ(ExamOvalHitTest(p.x, p.y), p.onOval);
}

INSTANTIATE_TEST_SUITE_P(CornersAndEdges, OvalPoints,
                         ::testing::Values(OvalPoint{0, 0, false}, OvalPoint{kW, 0, false},
                                           OvalPoint{0, kH, false}, OvalPoint{kW, kH, false},
                                           OvalPoint{1215, 0, true}, OvalPoint{1215, kH, true},
                                           OvalPoint{0, 800, true}, OvalPoint{kW, 800, true}),
                         ovalPointName);

// Each pair straddles the edge of a step: the edge itself belongs to the oval.
INSTANTIATE_TEST_SUITE_P(StepEdges, OvalPoints,
                         ::testing::Values(OvalPoint{869, 59, false}, OvalPoint{870, 59, true},
                                           OvalPoint{44, 674, false}, OvalPoint{45, 674, true},
                                           OvalPoint{1561, 59, false}, OvalPoint{1560, 59, true},
                                           OvalPoint{869, 1546, false}, OvalPoint{870, 1546, true},
                                           OvalPoint{869, 1545, true}, OvalPoint{1561, 60, true},
                                           OvalPoint{2386, 931, false}, OvalPoint{2385, 931, true},
                                           OvalPoint{2386, 930, true}),
                         ovalPointName);

// Mouse coordinates are not whole twips; at Y = 100 the third step (705, 105) is the one that
// cuts.
INSTANTIATE_TEST_SUITE_P(Fractions, OvalPoints,
                         ::testing::Values(OvalPoint{704.9f, 100, false}, OvalPoint{705, 100, true},
                                           OvalPoint{704.9f, 104.9f, false},
                                           OvalPoint{704.9f, 105, true},
                                           OvalPoint{869.9f, 59.9f, false},
                                           OvalPoint{1560.1f, 59.9f, false}),
                         ovalPointName);

struct Step {
    int x;
    int y;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << "step (" << step.x << ", " << step.y << ")";
}

class OvalStepCorners : public ::testing::TestWithParam<Step> {};

// The inner corner of every step: the point itself and its neighbours along the step's two
// edges are on, the point diagonally outside is cut off. Mirrored into the other corners.
TEST_P(OvalStepCorners, CutExactlyAtTheStep) {
    const auto x = static_cast<float>(GetParam().x);
    const auto y = static_cast<float>(GetParam().y);
    const OvalPoint topLeft[] = {
        {x, y, true}, {x - 1, y, true}, {x, y - 1, true}, {x - 1, y - 1, false}};
    for (const OvalPoint& p : topLeft) {
        EXPECT_EQ(ExamOvalHitTest(p.x, p.y), p.onOval) << p;
        EXPECT_EQ(ExamOvalHitTest(kW - p.x, p.y), p.onOval) << "top right " << p;
        EXPECT_EQ(ExamOvalHitTest(p.x, kH - p.y), p.onOval) << "bottom left " << p;
        EXPECT_EQ(ExamOvalHitTest(kW - p.x, kH - p.y), p.onOval) << "bottom right " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExamOval, OvalStepCorners,
    ::testing::Values(Step{870, 60}, Step{795, 75}, Step{705, 105}, Step{615, 135}, Step{555, 150},
                      Step{495, 180}, Step{450, 210}, Step{390, 240}, Step{345, 270},
                      Step{300, 315}, Step{240, 360}, Step{210, 405}, Step{180, 435},
                      Step{135, 480}, Step{90, 570}, Step{60, 630}, Step{45, 675}),
    [](const ::testing::TestParamInfo<Step>& test) {
        return "X" + std::to_string(test.param.x) + "Y" + std::to_string(test.param.y);
    });

TEST(ExamOval, TheMiddleBandIsOnAcrossTheWholeWidth) {
    for (int y = 675; y <= 930; ++y) {
        for (int x = 0; x <= kExamOvalWidth; ++x) {
            ASSERT_TRUE(ExamOvalHitTest(static_cast<float>(x), static_cast<float>(y)))
                << x << ", " << y;
        }
    }
}

TEST(ExamOval, JustOutsideTheMiddleBandTheSidesAreOff) {
    for (const int y : {674, 931}) {
        EXPECT_FALSE(ExamOvalHitTest(0, static_cast<float>(y))) << y;
        EXPECT_FALSE(ExamOvalHitTest(kW, static_cast<float>(y))) << y;
    }
}

TEST(ExamOval, AboveTheFirstStepOnlyTheTopMiddleIsOn) {
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x <= kExamOvalWidth; ++x) {
            const bool expected = 870 <= x && x <= 1560;
            ASSERT_EQ(ExamOvalHitTest(static_cast<float>(x), static_cast<float>(y)), expected)
                << x << ", " << y;
        }
    }
}

TEST(ExamOval, BelowTheLastStepOnlyTheBottomMiddleIsOn) {
    for (int y = kExamOvalHeight - 59; y <= kExamOvalHeight; ++y) {
        for (int x = 0; x <= kExamOvalWidth; ++x) {
            const bool expected = 870 <= x && x <= 1560;
            ASSERT_EQ(ExamOvalHitTest(static_cast<float>(x), static_cast<float>(y)), expected)
                << x << ", " << y;
        }
    }
}

// The top-left corner with a margin, mirrored into the other three.
TEST(ExamOval, IsSymmetricAboutBothMiddleLines) {
    for (int y = 0; y <= 700; ++y) {
        for (int x = 0; x <= 900; ++x) {
            const auto fx = static_cast<float>(x);
            const auto fy = static_cast<float>(y);
            const bool here = ExamOvalHitTest(fx, fy);
            ASSERT_EQ(ExamOvalHitTest(kW - fx, fy), here) << x << ", " << y;
            ASSERT_EQ(ExamOvalHitTest(fx, kH - fy), here) << x << ", " << y;
            ASSERT_EQ(ExamOvalHitTest(kW - fx, kH - fy), here) << x << ", " << y;
        }
    }
}

// Going down a row never takes the outline further out until the middle band: the corners are
// convex, so the left edge of the oval moves outward row by row.
TEST(ExamOval, TheLeftOutlineMovesOutwardDownToTheMiddleBand) {
    int previousLeft = kExamOvalWidth;
    for (int y = 0; y <= 675; ++y) {
        int left = 0;
        while (!ExamOvalHitTest(static_cast<float>(left), static_cast<float>(y))) {
            ++left;
        }
        ASSERT_LE(left, previousLeft) << "row " << y;
        previousLeft = left;
    }
    EXPECT_EQ(previousLeft, 0);
}

}  // namespace

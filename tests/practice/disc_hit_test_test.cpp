// The round hit test of the figure chooser's discs.
#include <gtest/gtest.h>

#include <string>

#include "practice/disc_hit_test.h"
#include "support/case_name.h"

namespace {

struct DiscCase {
    const char* what;
    float x;
    float y;
    int centre;
    int radius;
    bool inside;
};

// The small discs are 630 twips wide (radius 315), the All table disc 1035 (radius 517); each
// centre is (radius, radius) in its picture.
const DiscCase kCases[] = {
    {"small disc, centre", 315, 315, 315, 315, true},
    {"small disc, left edge: squared distance equals radius squared", 0, 315, 315, 315, false},
    {"small disc, one pixel inside the left edge", 15, 315, 315, 315, true},
    {"small disc, top edge", 315, 0, 315, 315, false},
    {"small disc, bottom edge", 315, 630, 315, 315, false},
    {"small disc, transparent corner", 0, 0, 315, 315, false},
    {"small disc, transparent corner near the circle", 60, 60, 315, 315, false},
    {"small disc, a fraction inside the edge rounds onto it", 315, 0.0007f, 315, 315, false},
    {"small disc, diagonal well inside", 120, 120, 315, 315, true},
    {"big disc, centre", 517, 517, 517, 517, true},
    {"big disc, below the circle inside the picture", 517, 1050, 517, 517, false},
    {"big disc, lowest point of the circle", 517, 1034, 517, 517, false},
    {"big disc, just above the lowest point", 517, 1033, 517, 517, true},
    {"big disc, right edge of the picture", 1034, 517, 517, 517, false},
    // 336.5 squared plus 392.5 squared is 267288.5: a half, which goes to the even 267288.
    {"big disc, a half below radius squared rounds to even", 853.5f, 909.5f, 517, 517, true},
};

class DiscHitTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscHitTest, InsideOnlyWhenTheRoundedSquaredDistanceIsSmaller) {
    const DiscCase& c = GetParam();
    EXPECT_EQ(insideDisc(c.x, c.y, c.centre, c.centre, c.radius), c.inside) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscHitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiscCase>& test) {
                             return camelCased(test.param.what);
                         });

}  // namespace

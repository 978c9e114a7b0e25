/*
 * Tests a point against a disc by comparing its rounded squared distance with the squared radius.
 */
#include "practice/disc_hit_test.h"

#include "platform/number_text.h"

bool insideDisc(float x, float y, int centreX, int centreY, int radius) {
    const double dx = static_cast<double>(x) - centreX;
    const double dy = static_cast<double>(y) - centreY;
    const double squared = roundHalfEven(dy * dy + dx * dx);
    return squared < static_cast<double>(radius) * radius;
}

/*
 * Tells whether a point lies on the oval by mirroring each step of the staircase into all four
 * corners and refusing any point inside one. With step {870, 60}, the point (100, 30) falls in the
 * top-left cut-out, and (1600, 30) in the top-right one, since 1600 > 2430 − 870.
 */
#include "shell/exam_oval.h"

namespace {

bool inCutOut(bool xOutside, bool yOutside) {
    return xOutside && yOutside;
}

template <class Test>
bool anyStep(Test test) {
    for (const OvalStep& step : ExamOvalSteps) {
        if (test(static_cast<float>(step.x), static_cast<float>(step.y))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ExamOvalHitTest(float x, float y) {
    constexpr auto w = static_cast<float>(kExamOvalWidth);
    constexpr auto h = static_cast<float>(kExamOvalHeight);
    const bool topLeft = anyStep([&](float sx, float sy) { return inCutOut(x < sx, y < sy); });
    if (topLeft) {
        return false;
    }
    const bool topRight = anyStep([&](float sx, float sy) { return inCutOut(x > w - sx, y < sy); });
    if (topRight) {
        return false;
    }
    const bool bottomLeft = anyStep([&](float sx, float sy) { return inCutOut(x<sx, y> h - sy); });
    if (bottomLeft) {
        return false;
    }
    return !anyStep([&](float sx, float sy) { return inCutOut(x > w - sx, y > h - sy); });
}

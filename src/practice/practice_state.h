// The practice variables of Module1.
#pragma once

#include <cstdint>

struct PracticeState {
    // 0 = the whole table, otherwise the figure that is the first factor of every example.
    std::uint8_t CurrentFigure = 0;
    // 1 = Tests, 2 = Education; 0 until the first choice.
    std::int16_t PracticeMode = 0;
    // The Education screen's pace in whole seconds.
    std::int16_t PaceSeconds = 0;
};

// The settings variable of Module1 that screens read without loading Options.
#pragma once

#include <cstdint>

struct SettingsState {
    // 1 = animation switched off; 2 (a greyed box) still animates.
    std::uint8_t AnimationOff = 0;
};

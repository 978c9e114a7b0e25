// Twips: 1440 to the inch, 15 to a pixel at 96 dots per inch.
#pragma once

#include <cmath>

inline constexpr int kTwipsPerPixel = 15;
// What a window's frame adds to its client size when a screen is given by its outer size.
inline constexpr int kFrameAllowanceWidth = 75;
inline constexpr int kFrameAllowanceHeight = 450;

constexpr int twipsToPixels(int twips) {
    return (twips + (twips >= 0 ? kTwipsPerPixel / 2 : -kTwipsPerPixel / 2)) / kTwipsPerPixel;
}

constexpr float pixelsToTwips(double pixels) {
    return static_cast<float>(pixels * kTwipsPerPixel);
}

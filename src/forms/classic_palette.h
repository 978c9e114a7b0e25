// The colours the screens are drawn in, whatever palette the desktop sets: the classic light
// ones (black text, white boxes, the grey face), or black on white for high contrast.
#pragma once

#include <QPalette>

// Every role of every group is set, so nothing of the desktop's palette shows through.
QPalette classicPalette();
// Black on white for high contrast, every role set as well.
QPalette highContrastPalette();

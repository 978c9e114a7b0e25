// The light colours the screens are drawn in, whatever palette the desktop sets: black text,
// white boxes, the grey face.
#pragma once

#include <QPalette>

class QWidget;

// Every role of every group is set, so nothing of the desktop's palette shows through.
QPalette classicPalette();

// For a window: its controls inherit the palette over the desktop's palettes for their kind,
// except for colours they set themselves.
void useClassicPalette(QWidget& window);

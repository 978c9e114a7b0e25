// Whether the desktop asks programs to draw in high contrast.
#pragma once

// Windows: the High Contrast setting. Elsewhere: GNOME's high contrast setting, or a GTK theme
// named HighContrast in GTK_THEME. Read once, at start.
bool desktopAsksHighContrast();

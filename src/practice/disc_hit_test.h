// The round hit test of the figure chooser's disc pictures.
#pragma once

// True when (x, y) lies inside the circle of the given radius around (centreX, centreY). The
// squared distance is rounded to the nearest whole number, halves to even, before it is
// compared, so a point whose rounded squared distance equals radius squared is outside.
bool insideDisc(float x, float y, int centreX, int centreY, int radius);

// Where a window goes on the screen: inside the screen's available area, and where it is larger
// than the area, with its title bar on the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of the frame, moved as little as it takes to bring the frame inside the
// area; a frame larger than the area keeps its top-left corner in it.
QPoint keepInside(const QRect& frame, const QRect& area);

// The top-left corner that centres the frame in the area, kept inside it.
QPoint centredIn(const QSize& frame, const QRect& area);

// The part of a client area a window shows where only `room` fits with scroll bars `bar`
// pixels thick: all of it where it fits; else what fits beside a bar for the height, above one
// for the width, or both where a bar for one direction leaves too little room in the other.
QSize clientView(const QSize& client, const QSize& room, int bar);

// The frame a window is assumed to have before the window manager gives it one: the frame
// allowance, a border of half its width on the left, right and bottom, the rest above.
QMargins assumedFrame();

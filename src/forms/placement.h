// Where a window goes on the screen: inside the screen's available area, and where it is larger
// than the area, with its title bar on the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
class ScrolledClient;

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

// The frame a window manager gave, from its margins in logical pixels at the given device pixel
// ratio: never less than nothing, and at a fractional ratio a pixel wider on each side, since
// each margin and the window's own size were rounded to whole logical pixels.
QMargins measuredFrame(const QMargins& margins, qreal ratio);
// The frame Qt reports around a window: nothing until the window manager has framed it.
QMargins reportedFrame(const QWidget& window);
// The frame a window's size and place allow for: the window manager's once it has framed the
// window (measuredFrame), the assumed one before.
QMargins frameAround(const QWidget& window);

// A window's size and place: on first show centred (the default) or with its client area at a
// screen point, either way inside the screen's available area, title bar first. Where the area
// cannot hold the window, the window is as tall or wide as fits and its client area scrolls.
class WindowPlacement {
  public:
    WindowPlacement(QWidget& window, ScrolledClient& client, const QSize& clientSize);

    void placeAt(int leftTwips, int topTwips);
    // Places the window the first time it shows; later moves are the user's.
    void placeOnFirstShow();
    // The client area as the screen lays it out, in pixels.
    QSize clientSize() const { return clientSize_; }
    void setClientSize(const QSize& size);
    // The first time the window shows with the window manager's frame around it, that frame and
    // not the assumed one decides what fits and where the window goes.
    void fitRealFrame();

  private:
    void fitInto(const QRect& area, const QMargins& frame);

    QWidget& window_;
    ScrolledClient& client_;
    QSize clientSize_;
    bool placed_ = false;
    bool centred_ = true;
    bool framed_ = false;
    int leftTwips_ = 0;
    int topTwips_ = 0;
};

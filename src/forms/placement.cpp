/*
 * Works out where a window and its frame go within a screen's available area, and keeps them there
 * as the client size changes. The free functions only compute positions and sizes. WindowPlacement
 * fixes the window to its client size at construction. On first show it fits the client into the
 * area left after an assumed frame, then either centres the window or puts its client area at the
 * twips point. Later calls to setClientSize, and the single fitRealFrame call once the window
 * manager's frame exists, refit with the measured frame and move the window only when it has left
 * the area.
 */
#include "forms/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "forms/scrolled_client.h"
#include "forms/twips.h"

namespace {

// The start of a span of the given length inside [low, low + room), or low when it does not
// fit: the start (the title bar, the left edge) wins over the end.
int keepSpanInside(int start, int length, int low, int room) {
    // With start 900, length 300, low 0 and room 1000 this gives min(900, 700) = 700; with length
    // 1200 the min is -200 and the max brings it back to 0.
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint keepInside(const QRect& frame, const QRect& area) {
    return {keepSpanInside(frame.x(), frame.width(), area.x(), area.width()),
            keepSpanInside(frame.y(), frame.height(), area.y(), area.height())};
}

QPoint centredIn(const QSize& frame, const QRect& area) {
    const QPoint centred(area.x() + (area.width() - frame.width()) / 2,
                         area.y() + (area.height() - frame.height()) / 2);
    return keepInside(QRect(centred, frame), area);
}

QSize clientView(const QSize& client, const QSize& room, int bar) {
    bool tall = client.height() > room.height();
    bool wide = client.width() > room.width();
    // A bar for one direction takes bar pixels from the other, so each test is repeated with the
    // other's result. For client 500x390, room 400x400 and bar 16: wide, then tall since 390+16 >
    // 400, giving a view of 384x384.
    tall = tall || (wide && client.height() + bar > room.height());
    wide = wide || (tall && client.width() + bar > room.width());
    const int width = wide ? room.width() - (tall ? bar : 0) : client.width();
    const int height = tall ? room.height() - (wide ? bar : 0) : client.height();
    // The view never collapses to zero, even when the room is no larger than a bar.
    return {std::max(width, 1), std::max(height, 1)};
}

QMargins assumedFrame() {
    const int width = twipsToPixels(kFrameAllowanceWidth);
    const int height = twipsToPixels(kFrameAllowanceHeight);
    // For a width of 9 pixels the border is 4, so the right side takes 5. The top takes the height
    // less the bottom border.
    const int border = width / 2;
    return {border, height - border, width - border, border};
}

QMargins measuredFrame(const QMargins& margins, qreal ratio) {
    // A ratio of 1.25 adds a pixel to each side; 1.0 or 2.0 adds none.
    const int rounding = std::floor(ratio) == ratio ? 0 : 1;
    const auto side = [rounding](int margin) { return std::max(margin, 0) + rounding; };
    return {side(margins.left()), side(margins.top()), side(margins.right()),
            side(margins.bottom())};
}

QMargins reportedFrame(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins frameAround(const QWidget& window) {
    const QMargins reported = reportedFrame(window);
    // The margins are all zero until a frame exists.
    return reported.isNull() ? assumedFrame() : measuredFrame(reported, window.devicePixelRatioF());
}

WindowPlacement::WindowPlacement(QWidget& window, ScrolledClient& client, const QSize& clientSize)
    : window_(window), client_(client), clientSize_(clientSize) {
    window_.setFixedSize(clientSize_);
}

void WindowPlacement::placeAt(int leftTwips, int topTwips) {
    centred_ = false;
    leftTwips_ = leftTwips;
    topTwips_ = topTwips;
}

void WindowPlacement::placeOnFirstShow() {
    if (placed_) {
        return;
    }
    placed_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the area is empty and nothing is fitted or kept inside it. A centred window
    // then stays where it is.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const QMargins frame = assumedFrame();
    if (screen != nullptr) {
        fitInto(area, frame);
    }
    const QSize outer = window_.size().grownBy(frame);
    if (centred_) {
        if (screen != nullptr) {
            window_.move(centredIn(outer, area));
        }
        return;
    }
    // The client area goes where it was asked, unless the frame around it would leave the area.
    const QPoint client(twipsToPixels(leftTwips_), twipsToPixels(topTwips_));
    // The frame's corner is moved inside the area, and the client is shifted by the same amount.
    // setGeometry takes the client rectangle, not the frame.
    const QPoint corner = client - QPoint(frame.left(), frame.top());
    const QPoint placed = screen != nullptr ? keepInside(QRect(corner, outer), area) : corner;
    window_.setGeometry(QRect(client + placed - corner, window_.size()));
}

void WindowPlacement::setClientSize(const QSize& size) {
    clientSize_ = size;
    const QScreen* where = window_.screen();
    // Before the first show only the size is set. Fitting waits for placeOnFirstShow.
    if (!placed_ || where == nullptr) {
        window_.setFixedSize(size);
        return;
    }
    const QMargins frame = frameAround(window_);
    fitInto(where->availableGeometry(), frame);
    const QRect outer(window_.frameGeometry().topLeft(), window_.size().grownBy(frame));
    const QPoint corner = keepInside(outer, where->availableGeometry());
    // The window moves only when the refit frame sticks out of the area, so a place the user chose
    // is kept.
    if (corner != outer.topLeft()) {
        window_.move(corner);
    }
}

void WindowPlacement::fitRealFrame() {
    const QScreen* where = window_.screen();
    if (framed_ || !placed_ || !window_.isVisible() || where == nullptr ||
        window_.frameGeometry().size() == window_.size()) {
        return;
    }
    // Set first, so the refit below happens once.
    framed_ = true;
    setClientSize(clientSize_);
}

void WindowPlacement::fitInto(const QRect& area, const QMargins& frame) {
    client_.fit(clientSize_, area.size().shrunkBy(frame));
}

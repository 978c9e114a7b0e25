#include "forms/placement.h"

#include <algorithm>

#include "forms/twips.h"

namespace {

// The start of a span of the given length inside [low, low + room), or low when it does not
// fit: the start (the title bar, the left edge) wins over the end.
int keepSpanInside(int start, int length, int low, int room) {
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
    tall = tall || (wide && client.height() + bar > room.height());
    wide = wide || (tall && client.width() + bar > room.width());
    const int width = wide ? room.width() - (tall ? bar : 0) : client.width();
    const int height = tall ? room.height() - (wide ? bar : 0) : client.height();
    return {std::max(width, 1), std::max(height, 1)};
}

QMargins assumedFrame() {
    const int width = twipsToPixels(kFrameAllowanceWidth);
    const int height = twipsToPixels(kFrameAllowanceHeight);
    const int border = width / 2;
    return {border, height - border, width - border, border};
}

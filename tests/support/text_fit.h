// Whether a control shows its whole text on one line, as its font and width lay it out.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

// Wrapped in the label's width, the text takes no more height than on one unbounded line (a
// letter from a fallback face may make that line taller than the main face's).
inline bool showsOnOneLine(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    const int flags = Qt::TextWordWrap | static_cast<int>(label.alignment());
    const QRect room = label.contentsRect();
    const QRect wrapped = metrics.boundingRect(room, flags, label.text());
    const QRect unbounded =
        metrics.boundingRect(QRect(0, 0, 1 << 20, room.height()), flags, label.text());
    return wrapped.height() == unbounded.height() && unbounded.width() <= room.width();
}

// A text box never wraps; it scrolls the start of a longer text out of sight instead.
inline bool showsWhole(const QLineEdit& box) {
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect contents = box.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &frame, &box)
                               .marginsRemoved(box.textMargins());
    constexpr int kCursorRoom = 2 * 2;  // QLineEdit keeps two pixels free at either end
    return QFontMetrics(box.font()).horizontalAdvance(box.text()) <= contents.width() - kCursorRoom;
}

// The scrolled client area of a window taller or wider than the screen can show: scroll bars
// beside and below the part that shows, turned by the mouse and the wheel, and following the
// keyboard's focus.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollBar;
class QWheelEvent;
class QWidget;

// The controls stay children of the window where the screens put them and move as it scrolls:
// window coordinates, the background picture and the bare window's mouse events then need no
// second widget to pass through.
class ScrolledClient : public QObject {
  public:
    explicit ScrolledClient(QWidget& window) : window_(window) {}

    // Sizes the window to show the client area where it fits in room, else as much as fits,
    // with a bar for the rest.
    void fit(const QSize& client, const QSize& room);
    // The pixels out of sight left of and above the window.
    QPoint scrolled() const { return scrolled_; }
    // The part of the window that shows the client area: all of it but the bars.
    QRect view() const;
    // What lies on the client area, in stacking order.
    QList<QWidget*> controls() const;
    // Turns a bar; false when there is nothing to scroll that way.
    bool wheel(QWheelEvent* event);

  private:
    QScrollBar* addBar(Qt::Orientation orientation);
    void placeBar(QScrollBar* bar, const QRect& place, int hidden, int page);
    void scrollTo(const QPoint& corner);
    void showFocused(QWidget* control);

    QWidget& window_;
    QScrollBar* across_ = nullptr;
    QScrollBar* down_ = nullptr;
    QPoint scrolled_;
};

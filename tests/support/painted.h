// What a window has painted so far, as its backing store holds it: unlike a grab, which paints
// the window anew, it shows only what a repaint actually reached.
#pragma once

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintDevice>
#include <QWidget>

inline QImage paintedPicture(QWidget& window) {
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) {
        return {};
    }
    return static_cast<const QImage*>(device)->copy();
}

// The paint events a widget receives while this counts.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

#include "forms/scrolled_client.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "forms/keyboard_focus.h"
#include "forms/placement.h"
#include "forms/twips.h"

namespace {

// A step of a bar, and the margin kept around a control scrolled into sight: a little more
// than the hot area reaches around a label button's caption.
constexpr int kScrollStep = 240;

// How far a span must move to lie inside [0, room) with a margin, where there is room for it.
int intoSight(int start, int length, int room, int margin) {
    if (start < margin) {
        return start - margin;
    }
    const int past = start + length + margin - room;
    return past > 0 ? std::min(past, start - margin) : 0;
}

}  // namespace

void ScrolledClient::fit(const QSize& client, const QSize& room) {
    const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window_);
    const QSize view = clientView(client, room, bar);
    const QSize hidden = client - view;
    window_.setFixedSize(view + QSize(hidden.height() > 0 ? bar : 0, hidden.width() > 0 ? bar : 0));
    if (hidden.width() > 0 && across_ == nullptr) {
        across_ = addBar(Qt::Horizontal);
    }
    if (hidden.height() > 0 && down_ == nullptr) {
        down_ = addBar(Qt::Vertical);
    }
    placeBar(across_, QRect(0, view.height(), view.width(), bar), hidden.width(), view.width());
    placeBar(down_, QRect(view.width(), 0, bar, view.height()), hidden.height(), view.height());
}

void ScrolledClient::placeBar(QScrollBar* bar, const QRect& place, int hidden, int page) {
    if (bar == nullptr) {
        return;
    }
    bar->setGeometry(place);
    bar->setRange(0, std::max(hidden, 0));
    bar->setPageStep(page);
    bar->setVisible(hidden > 0);
}

QRect ScrolledClient::view() const {
    QRect shown = window_.rect();
    if (down_ != nullptr && down_->isVisibleTo(&window_)) {
        shown.setRight(down_->x() - 1);
    }
    if (across_ != nullptr && across_->isVisibleTo(&window_)) {
        shown.setBottom(across_->y() - 1);
    }
    return shown;
}

QList<QWidget*> ScrolledClient::controls() const {
    QList<QWidget*> all = window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    all.removeOne(across_);
    all.removeOne(down_);
    return all;
}

// The mouse scrolls with the bars or the wheel, the keyboard by moving the focus. The bars take
// no focus, so Tab goes on as it did.
QScrollBar* ScrolledClient::addBar(Qt::Orientation orientation) {
    auto* bar = new QScrollBar(orientation, &window_);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setCursor(Qt::ArrowCursor);
    bar->setSingleStep(twipsToPixels(kScrollStep));
    connect(bar, &QScrollBar::valueChanged, this, [this, orientation](int value) {
        scrollTo(orientation == Qt::Horizontal ? QPoint(value, scrolled_.y())
                                               : QPoint(scrolled_.x(), value));
    });
    if (across_ == nullptr && down_ == nullptr) {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { showFocused(now); });
    }
    return bar;
}

void ScrolledClient::scrollTo(const QPoint& corner) {
    const QPoint by = scrolled_ - corner;
    if (by.isNull()) {
        return;
    }
    scrolled_ = corner;
    for (QWidget* control : controls()) {
        control->move(control->pos() + by);
    }
    if (QWidget* focused = window_.focusWidget()) {
        redrawFocusRing(*focused);  // a ring left to the window ends where the view ends
    }
    window_.update();
}

// A control that takes the focus comes into sight with a margin, enough for the hot area
// around a label button, and with its ring where the room holds it. One clicked is where the
// pointer is, and stays under it.
void ScrolledClient::showFocused(QWidget* control) {
    if (control == nullptr || control->window() != &window_ ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const int margin = twipsToPixels(kScrollStep);
    const QRect own(control->mapTo(&window_, QPoint(0, 0)), control->size());
    const QRect ring = focusRingArea(*control);
    const auto shift = [&](int start, int length, int ringStart, int ringLength, int room) {
        return ringLength + 2 * margin <= room ? intoSight(ringStart, ringLength, room, margin)
                                               : intoSight(start, length, room, margin);
    };
    if (across_ != nullptr && across_->isVisible()) {
        across_->setValue(scrolled_.x() + shift(own.left(), own.width(), ring.left(), ring.width(),
                                                across_->width()));
    }
    if (down_ != nullptr && down_->isVisible()) {
        down_->setValue(scrolled_.y() +
                        shift(own.top(), own.height(), ring.top(), ring.height(), down_->height()));
    }
}

// The wheel turns the bar for the height; a sideways turn, or a window that is only too wide,
// the one for the width.
bool ScrolledClient::wheel(QWheelEvent* event) {
    const bool sideways = event->angleDelta().x() != 0 || down_ == nullptr || !down_->isVisible();
    QScrollBar* bar = sideways ? across_ : down_;
    if (bar == nullptr || !bar->isVisible()) {
        return false;
    }
    QCoreApplication::sendEvent(bar, event);
    return true;
}

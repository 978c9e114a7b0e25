#include "forms/keyboard_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "forms/form.h"
#include "forms/resources.h"

namespace {

bool isStop(const QWidget& widget, const QWidget& window) {
    return (widget.focusPolicy() & Qt::TabFocus) && widget.isVisibleTo(&window) &&
           widget.isEnabled();
}

// The part of a control inside every one of its containers and beside its window's scroll bars:
// a caption wider than its window shows only up to the window's edge.
QRect shownPart(const QWidget& widget) {
    QRect shown = widget.rect();
    for (const QWidget* inner = &widget; !inner->isWindow(); inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        const auto* form = dynamic_cast<const Form*>(outer);
        const QRect room = form != nullptr ? form->view() : outer->rect();
        shown &= room.translated(widget.mapFrom(outer, QPoint(0, 0)));
    }
    return shown;
}

QRect viewOf(const QWidget& window) {
    const auto* form = dynamic_cast<const Form*>(&window);
    return form != nullptr ? form->view() : window.rect();
}

QRect hostedRing(const QWidget& control) {
    const auto* place = dynamic_cast<const RingPlace*>(&control);
    return place != nullptr ? place->ringOnWindow() : QRect();
}

// The part of a ring the window draws that the view shows, as a control's own ring ends at the
// edge of the view.
QRect shownPartOf(const QRect& hosted, const QWidget& control) {
    return hosted & viewOf(*control.window());
}

}  // namespace

bool focusFromKeyboard(Qt::FocusReason reason, bool wasFromKeyboard) {
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return wasFromKeyboard;
        default:
            return false;
    }
}

// Black dots on white, every other pixel: the black stands out on light colours, the white on
// dark ones, so the ring shows whatever lies under it. Filled squares rather than a pen, which
// may fall between device pixels at 125 % or 150 %.
void drawRing(QPainter& painter, const QRect& ring) {
    drawFrameLines(painter, ring, Qt::white);
    for (int x = ring.left(); x <= ring.right(); x += 2) {
        painter.fillRect(QRect(x, ring.top(), 1, 1), Qt::black);
        painter.fillRect(QRect(x, ring.bottom(), 1, 1), Qt::black);
    }
    for (int y = ring.top(); y <= ring.bottom(); y += 2) {
        painter.fillRect(QRect(ring.left(), y, 1, 1), Qt::black);
        painter.fillRect(QRect(ring.right(), y, 1, 1), Qt::black);
    }
}

void drawFocusRing(QWidget& widget, int inset) {
    QPainter painter(&widget);
    drawRing(painter, shownPart(widget).adjusted(inset, inset, -inset, -inset));
}

QRect focusRingArea(const QWidget& control) {
    const QRect hosted = hostedRing(control);
    return !hosted.isEmpty() ? hosted
                             : QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

QRect focusRingPlace(const QWidget& control) {
    if (const QRect hosted = hostedRing(control); !hosted.isEmpty()) {
        return shownPartOf(hosted, control);
    }
    return shownPart(control).translated(control.mapTo(control.window(), QPoint(0, 0)));
}

void redrawFocusRing(QWidget& control) {
    control.update();
    if (auto* form = dynamic_cast<Form*>(control.window())) {
        form->placeRingFrame();
    }
}

RingFrame::RingFrame(QWidget& window) : QWidget(&window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void RingFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawRing(painter, rect());
}

void KeyboardFocus::setKeyboardButtons(const std::vector<QWidget*>& buttons) {
    keyboardButtons_.assign(buttons.begin(), buttons.end());
}

bool KeyboardFocus::hasFocusableControl() const {
    const auto children = window_.findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [this](const QWidget* child) { return isStop(*child, window_); });
}

// Qt gives the focus to the window's first control after the activation's events, and only to
// one the Tab key reaches by itself; a window without one would keep none, and Orca would take
// the first key's new focus for the one it already had and say nothing of it.
void KeyboardFocus::focusOnOpening() {
    if (openingFocus_ != nullptr && window_.focusWidget() == nullptr &&
        openingFocus_->isVisibleTo(&window_) && openingFocus_->isEnabled()) {
        openingFocus_->setFocus(Qt::OtherFocusReason);
    }
}

// Focus that leaves a control being hidden moves as Qt moves it, among the screen's own
// controls, so no ring appears without a key; Tab and Shift+Tab reach the label buttons too.
bool KeyboardFocus::walksItself() const {
    QWidget* current = QApplication::focusWidget();
    const bool leavingHidden = current != nullptr && current != &window_ && !current->isVisible();
    const bool fromOpening = current != nullptr && current == openingFocus_;
    return (!keyboardButtons_.empty() || fromOpening) && !leavingHidden;
}

// A focused control sends its Tab here first: it may itself be hidden by now, as the exam
// run's answer boxes are under the mark.
bool KeyboardFocus::tabKey(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    if (!plain || !tab || keyboardButtons_.empty()) {
        return false;
    }
    const bool back = event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
    return walk(!back);
}

// The screen's own controls in their tab order, then its label buttons: whatever shows and
// is enabled.
std::vector<QWidget*> KeyboardFocus::stops() const {
    std::vector<QWidget*> stops;
    for (QWidget* widget = window_.nextInFocusChain(); widget != nullptr && widget != &window_;
         widget = widget->nextInFocusChain()) {
        if (isStop(*widget, window_) && widget->window() == &window_) {
            stops.push_back(widget);
        }
    }
    for (const QPointer<QWidget>& button : keyboardButtons_) {
        if (button && button->isVisibleTo(&window_) && button->isEnabled()) {
            stops.push_back(button);
        }
    }
    return stops;
}

bool KeyboardFocus::walk(bool next) {
    const std::vector<QWidget*> all = stops();
    if (all.empty()) {
        return false;
    }
    const auto count = static_cast<std::ptrdiff_t>(all.size());
    const auto found = std::find(all.begin(), all.end(), QApplication::focusWidget());
    std::ptrdiff_t at = 0;
    if (found == all.end()) {
        at = next ? 0 : count - 1;
    } else {
        at = (std::distance(all.begin(), found) + (next ? 1 : count - 1)) % count;
    }
    all.at(static_cast<std::size_t>(at))
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Above the controls rather than on the window's ground, which a neighbour may overlap.
void KeyboardFocus::placeRingFrame() {
    const QWidget* focused = window_.focusWidget();
    const auto* place = dynamic_cast<const RingPlace*>(focused);
    const QRect ring = place != nullptr && place->showsFocusRing()
                           ? shownPartOf(place->ringOnWindow(), *focused)
                           : QRect();
    if (ring.isEmpty()) {
        if (ringFrame_ != nullptr) {
            ringFrame_->hide();
        }
        return;
    }
    if (ringFrame_ == nullptr) {
        ringFrame_ = new RingFrame(window_);
    }
    ringFrame_->setGeometry(ring);
    ringFrame_->raise();
    ringFrame_->show();
}

// A message box closing would otherwise clear what it complains about.
bool KeyboardFocus::focusArrives(QWidget* control, Qt::FocusReason reason) {
    const bool reactivation =
        reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (reactivation && lastFocused_ == control) {
        return false;
    }
    lastFocused_ = control;
    return true;
}

// Control: what every control of the screens shares — twips geometry, mouse events taken by the
// control itself, Click on release, GotFocus only for real moves of the focus, key preview by
// its window, the label buttons' keys, and the focus ring.
#pragma once

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <functional>
#include <type_traits>
#include <vector>

#include "forms/form.h"

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

Form& owningForm(const QWidget& widget);
void placeInTwips(QWidget& widget, const TwipsRect& rect);

using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

// Enter or Space without Ctrl, Alt or Shift.
bool isPressKey(const QKeyEvent& event);

// What a screen reader's "Press" runs on a control; empty when the control is no button to it.
class AccessiblePress {
  public:
    virtual ~AccessiblePress() = default;
    virtual std::function<void()> accessiblePress() const = 0;
};

// What every control shares: twips geometry, mouse events taken by the control itself (the
// window's handlers do not run over it), Click on release over the same control, GotFocus
// only for real moves of the focus, and key preview by its window.
template <class Base>
class Control : public Base, public AccessiblePress, public RingPlace {
  public:
    Control(QWidget* parent, const TwipsRect& rect) : Base(parent), rect_(rect) {
        placeInTwips(*this, rect);
        this->setMouseTracking(true);
    }

    MouseHandler onMouseMove;
    MouseHandler onMouseDown;
    MouseHandler onMouseUp;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    int left() const { return rect_.left; }
    int top() const { return rect_.top; }
    int widthTwips() const { return rect_.width; }
    int heightTwips() const { return rect_.height; }
    void moveTwips(int left, int top) {
        rect_.left = left;
        rect_.top = top;
        placeInTwips(*this, rect_);
    }
    void resizeTwips(int width, int height) {
        rect_.width = width;
        rect_.height = height;
        placeInTwips(*this, rect_);
    }

    // A label that answers a click is a button to a screen reader, pressed as it is clicked; a
    // named picture that answers a press is one too.
    std::function<void()> accessiblePress() const override {
        if constexpr (std::is_same_v<QWidget, Base>) {
            if (this->accessibleName().isEmpty()) {
                return {};
            }
        }
        return press();  // Qt's own buttons, boxes and bars already say what they are
    }

    // The window draws this control's ring, a little outside the controls given, rather than
    // the control on its own edge.
    void setRingAround(std::vector<QWidget*> area) { ringArea_.assign(area.begin(), area.end()); }
    QRect ringOnWindow() const override {
        QRect area;
        for (const QPointer<QWidget>& part : ringArea_) {
            if (part != nullptr) {
                area |= QRect(part->mapTo(part->window(), QPoint(0, 0)), part->size());
            }
        }
        return area.isEmpty() ? area : area.adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap);
    }

    // Moves the focus here by code; false when the control or its window cannot take it.
    bool setFocusTo() {
        if (!this->window()->isVisible() || !this->isVisible() || !this->isEnabled()) {
            return false;
        }
        if (!this->window()->isActiveWindow()) {
            this->window()->activateWindow();
        }
        this->setFocus(Qt::OtherFocusReason);
        return true;
    }

  protected:
    Form& form() const { return owningForm(*this); }

    void raiseMouse(const MouseHandler& handler, QMouseEvent* event, int button) {
        if (handler) {
            const QPointF at = event->position();
            form().runtime().dispatch([&] {
                handler(button, shiftCode(event->modifiers()), pixelsToTwips(at.x()),
                        pixelsToTwips(at.y()));
            });
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        Base::mouseMoveEvent(event);
        raiseMouse(onMouseMove, event, mouseButtonCode(event->buttons()));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        Base::mousePressEvent(event);
        pressedHere_ = event->button() == Qt::LeftButton;
        raiseMouse(onMouseDown, event, mouseButtonCode(event->button()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Base::mouseReleaseEvent(event);
        const bool click = pressedHere_ && event->button() == Qt::LeftButton &&
                           this->rect().contains(event->position().toPoint());
        pressedHere_ = false;
        raiseMouse(onMouseUp, event, mouseButtonCode(event->button()));
        if constexpr (!std::is_base_of_v<QAbstractButton, Base>) {
            if (click && onClick) {
                form().runtime().dispatch(onClick);
            }
        }
        event->accept();
    }
    // The second press of a double-click is a DblClick and nothing else: no MouseDown, no
    // Click, no second toggle of a button. A text box still selects the word and a scroll bar
    // still steps, as they do everywhere; neither raises a Click.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if constexpr (std::is_base_of_v<QLineEdit, Base>) {
            Base::mouseDoubleClickEvent(event);
        } else if constexpr (std::is_base_of_v<QScrollBar, Base>) {
            Base::mousePressEvent(event);
        }
        if (onDblClick) {
            form().runtime().dispatch(onDblClick);
        }
        event->accept();
    }
    void focusInEvent(QFocusEvent* event) override {
        const LastInput& last = form().runtime().lastInput;
        keyboardFocus_ = focusFromKeyboard(event->reason(), keyboardFocus_) && last.keyboard();
        ringSince_ = last.mousePresses();
        if constexpr (kIsLabelButton) {
            // Not through the base: QLabel's handler builds a whole text document, for links
            // and selections a caption never has, and draws the label through it from then on.
            redrawRingIf(showsFocusRing());
        } else {
            Base::focusInEvent(event);
            redrawFocusRing(*this);
        }
        if (!form().focusArrives(this, event->reason())) {
            return;
        }
        focusArrived(event->reason());
        if (onGotFocus) {
            ++gotFocusPending_;
            QMetaObject::invokeMethod(
                this, [this] { runPendingGotFocus(); }, Qt::QueuedConnection);
        }
    }
    // GotFocus runs once the focus change is over and a screen reader has been told of it: a
    // box that GotFocus empties would tell Orca of its new text first, and Orca would take that
    // for the focus and never say the box's name. A key that comes sooner waits for it.
    void runPendingGotFocus() {
        for (; gotFocusPending_ > 0; --gotFocusPending_) {
            if (onGotFocus) {
                form().runtime().dispatch(onGotFocus);
            }
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        const bool ringShown = ringDue();
        keyboardFocus_ = focusFromKeyboard(event->reason(), keyboardFocus_);
        if constexpr (kIsLabelButton) {
            redrawRingIf(ringShown);
        } else {
            Base::focusOutEvent(event);
            redrawFocusRing(*this);
        }
        if (event->reason() != Qt::ActiveWindowFocusReason && onLostFocus) {
            form().runtime().dispatch(onLostFocus);
        }
    }
    // Tab goes the screen's own way, even from a control put out of sight. Such a control, with
    // none left to take the focus from it, gives it up: nothing hidden may tell a screen reader
    // that it has the focus.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            runPendingGotFocus();
        }
        if (event->type() == QEvent::KeyPress &&
            form().tabKey(static_cast<const QKeyEvent&>(*event))) {
            return true;
        }
        const bool handled = Base::event(event);
        if (event->type() == QEvent::HideToParent && this->hasFocus()) {
            this->clearFocus();
        }
        return handled;
    }
    // A key stays with the control: the window sees it only through key preview, never a
    // second time because the control passed it on. A label button that holds the focus takes
    // Enter and Space first, as a focused button does; its other keys go to the window, and so
    // do all the keys of a label or picture that presses nothing.
    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        if (pressByKey(*event) || form().previewKeyDown(event) || controlKey(*event)) {
            return;
        }
        if constexpr (kIsLabelButton) {
            form().keyPastLabel(event);
        } else if (event->key() == Qt::Key_Escape) {
            form().closeOnEscape(*event);
        } else {
            Base::keyPressEvent(event);
            event->accept();
        }
    }
    // The focus has come here anew, not back with its window.
    virtual void focusArrived(Qt::FocusReason) {}
    // Keys a kind of control uses before its base sees them; true when used.
    virtual bool controlKey(const QKeyEvent&) { return false; }

    // What a kind of control draws of itself; a focus ring, when it shows, goes on top.
    virtual void paintControl(QPaintEvent* event) { Base::paintEvent(event); }
    // How far inside the control's edge its ring lies.
    virtual int focusRingInset() const { return 0; }
    void paintEvent(QPaintEvent* event) override {
        paintControl(event);
        if (showsFocusRing() && ringArea_.empty()) {
            drawFocusRing(*this, focusRingInset());
        }
    }

    // A ring shows only while the focus is here because of Tab or Shift+Tab and the mouse has
    // not been pressed since, so a mouse user never sees one.
    bool showsFocusRing() const override { return ringDue() && this->hasFocus(); }

  private:
    bool ringDue() const {
        return keyboardFocus_ && form().runtime().lastInput.mousePresses() == ringSince_;
    }
    // A caption or picture looks the same with the focus or without it but for its ring, so
    // it is drawn again only when its ring came or went: a repaint at the window's first
    // activation would draw every control near it twice.
    void redrawRingIf(bool ringChanged) {
        if (ringChanged) {
            redrawFocusRing(*this);
        } else {
            form().placeRingFrame();
        }
    }

    static constexpr bool kIsLabelButton =
        std::is_base_of_v<QLabel, Base> || std::is_same_v<QWidget, Base>;

    bool pressByKey(const QKeyEvent& event) {
        if (kIsLabelButton && isPressKey(event) && !form().runtime().keyRepeats.isRepeat(event)) {
            if (const std::function<void()> action = press()) {
                form().runtime().dispatch(action);
                return true;
            }
        }
        return false;
    }
    // What pressing a label button does, by a key or a screen reader: a click on a caption; a
    // picture is pressed at its middle with the left button.
    std::function<void()> press() const {
        if constexpr (std::is_base_of_v<QLabel, Base>) {
            return onClick;
        } else if constexpr (std::is_same_v<QWidget, Base>) {
            if (!onMouseDown) {
                return {};
            }
            return [this] {
                onMouseDown(1, 0, static_cast<float>(rect_.width) / 2,
                            static_cast<float>(rect_.height) / 2);
            };
        } else {
            return {};
        }
    }

    static constexpr int kRingGap = 2;  // pixels between the ring and what it goes around

    TwipsRect rect_;
    std::vector<QPointer<QWidget>> ringArea_;
    bool pressedHere_ = false;
    bool keyboardFocus_ = false;
    quint64 ringSince_ = 0;  // the mouse presses counted when the focus came
    int gotFocusPending_ = 0;
};

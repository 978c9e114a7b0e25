// The controls of the screens, positioned in twips and named as the screens name them.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>
#include <stdexcept>
#include <type_traits>

#include "forms/form.h"
#include "platform/clock.h"

// A property given a value it refuses (a scroll bar value outside its range, a check box value
// above 2).
struct InvalidPropertyValue : std::runtime_error {
    InvalidPropertyValue() : std::runtime_error("Invalid property value") {}
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

Form& owningForm(const QWidget& widget);
void placeInTwips(QWidget& widget, const TwipsRect& rect);

// Pixel fonts at 96 dots per inch, so text keeps the size the twips layout was made for.
QFont kitFont(const QString& family, double points, bool bold = false, bool italic = false);

using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

// Enter or Space without Ctrl, Alt or Shift, not repeated by holding the key.
bool isPressKey(const QKeyEvent& event);
// Whether a focus change leaves the focus one the keyboard moved: Tab and Shift+Tab do; the
// window going and coming back keeps what was; anything else (the mouse, code) does not.
bool focusFromKeyboard(Qt::FocusReason reason, bool wasFromKeyboard);
// The ring of a control that has the focus from the keyboard, around the part of it that its
// window shows.
void drawFocusRing(QWidget& widget, int inset = 0);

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
class Control : public Base, public AccessiblePress {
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
    // named picture that answers a press is one too, pressed at its middle with the left button.
    std::function<void()> accessiblePress() const override {
        if constexpr (std::is_base_of_v<QLabel, Base>) {
            return onClick;
        } else if constexpr (std::is_same_v<QWidget, Base>) {
            if (!onMouseDown || this->accessibleName().isEmpty()) {
                return {};
            }
            return [this] {
                onMouseDown(1, 0, static_cast<float>(rect_.width) / 2,
                            static_cast<float>(rect_.height) / 2);
            };
        } else {
            return {};  // Qt's own buttons, boxes and bars already say what they are
        }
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
        keyboardFocus_ = focusFromKeyboard(event->reason(), keyboardFocus_);
        Base::focusInEvent(event);
        if (form().focusArrives(this, event->reason()) && onGotFocus) {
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
        keyboardFocus_ = focusFromKeyboard(event->reason(), keyboardFocus_);
        Base::focusOutEvent(event);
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
    // Keys a kind of control uses before its base sees them; true when used.
    virtual bool controlKey(const QKeyEvent&) { return false; }

    // What a kind of control draws of itself; a focus ring, when it shows, goes on top.
    virtual void paintControl(QPaintEvent* event) { Base::paintEvent(event); }
    // How far inside the control's edge its ring lies.
    virtual int focusRingInset() const { return 0; }
    void paintEvent(QPaintEvent* event) override {
        paintControl(event);
        if (showsFocusRing()) {
            drawFocusRing(*this, focusRingInset());
        }
    }

    // A ring shows only while the focus is here because of Tab or Shift+Tab, so a mouse user
    // never sees one.
    bool showsFocusRing() const { return keyboardFocus_ && this->hasFocus(); }

  private:
    static constexpr bool kIsLabelButton =
        std::is_base_of_v<QLabel, Base> || std::is_same_v<QWidget, Base>;

    bool pressByKey(const QKeyEvent& event) {
        if constexpr (kIsLabelButton) {
            if (isPressKey(event)) {
                if (const std::function<void()> press = keyPress()) {
                    form().runtime().dispatch(press);
                    return true;
                }
            }
        }
        (void)event;
        return false;
    }
    // As a click on the caption; a picture is pressed at its middle with the left button.
    std::function<void()> keyPress() const {
        if constexpr (std::is_base_of_v<QLabel, Base>) {
            return onClick;
        } else {
            if (!onMouseDown) {
                return {};
            }
            return [this] {
                onMouseDown(1, 0, static_cast<float>(rect_.width) / 2,
                            static_cast<float>(rect_.height) / 2);
            };
        }
    }

    TwipsRect rect_;
    bool pressedHere_ = false;
    bool keyboardFocus_ = false;
    int gotFocusPending_ = 0;
};

class Label : public Control<QLabel> {
  public:
    Label(QWidget* parent, const QString& caption, const TwipsRect& rect);
    QString caption() const { return text(); }
    void setCaption(const QString& caption);
    void setForeColor(const QColor& color);
    // An opaque label fills its rectangle with the colour; labels are transparent otherwise.
    void setBackColor(const QColor& color);
    void setBorder(bool fixedSingle);
    bool hasBorder() const { return border_; }

  protected:
    void paintControl(QPaintEvent* event) override;

  private:
    bool border_ = false;
};

// Rectangles and rounded rectangles. They take no mouse events: moves and presses over them
// reach the window.
class Shape : public QWidget {
  public:
    enum class Kind { Rectangle, RoundedRectangle };
    Shape(QWidget* parent, Kind kind, const TwipsRect& rect);

    int left() const { return rect_.left; }
    int top() const { return rect_.top; }
    int widthTwips() const { return rect_.width; }
    int heightTwips() const { return rect_.height; }
    // Strictly inside: a point on the border line is outside.
    bool contains(float x, float y) const;

    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    void setFillTransparent();
    void setBorderColor(const QColor& color);
    void setBorderWidth(int pixels);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Kind kind_;
    TwipsRect rect_;
    QColor fill_ = Qt::white;
    bool filled_ = true;
    QColor border_ = Qt::black;
    int borderWidth_ = 1;
};

// A straight line between two points of its container; it takes no mouse events.
class Line : public QWidget {
  public:
    Line(QWidget* parent, int x1, int y1, int x2, int y2);
    void setBorderColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint from_;
    QPoint to_;
    QColor color_ = Qt::black;
};

// A picture at its own size from the control's top-left corner.
class Image : public Control<QWidget> {
  public:
    Image(QWidget* parent, const TwipsRect& rect);
    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& picture);

  protected:
    void paintControl(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

class HScrollBar;

class TextBox : public Control<QLineEdit> {
  public:
    TextBox(QWidget* parent, const QString& text, const TwipsRect& rect);
    std::function<void()> onChange;
    bool locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    // Up and Down step the bar as its arrows do. The bar then takes the focus only from a
    // click, to hand it on to this box, and Tab passes it by.
    void stepWith(HScrollBar& bar);

  protected:
    bool controlKey(const QKeyEvent& event) override;
    // Inside the box's frame, clear of the arrows that overlap the box's edge.
    int focusRingInset() const override { return 1; }

  private:
    HScrollBar* spin_ = nullptr;
};

class CheckBox : public Control<QCheckBox> {
  public:
    CheckBox(QWidget* parent, const QString& caption, const TwipsRect& rect);
    // 0 unchecked, 1 checked, 2 greyed.
    int value() const;
    // Throws InvalidPropertyValue above 2.
    void setValue(int value);

  protected:
    void nextCheckState() override;
    void paintControl(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class OptionButton : public Control<QRadioButton> {
  public:
    OptionButton(QWidget* parent, const QString& caption, const TwipsRect& rect);
    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

  protected:
    void paintControl(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class Frame : public Control<QGroupBox> {
  public:
    Frame(QWidget* parent, const QString& caption, const TwipsRect& rect);
};

class HScrollBar : public Control<QScrollBar> {
  public:
    HScrollBar(QWidget* parent, int min, int max, int value, const TwipsRect& rect);
    // Raised on every change of the value, by the user or by code.
    std::function<void()> onChange;
    // Throws InvalidPropertyValue outside min..max.
    void setValueChecked(int value);
};

class CommandButton : public Control<QPushButton> {
  public:
    CommandButton(QWidget* parent, const QString& caption, const TwipsRect& rect);

  protected:
    void paintControl(QPaintEvent* event) override;
};

// A window timer on the App's clock. Enabling a stopped timer counts a full interval from that
// moment; a new interval restarts a running one; it runs only while its window is loaded.
class Timer {
  public:
    Timer(Form& form, int intervalMs, bool enabled);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> onTimer;
    int interval() const { return interval_; }
    void setInterval(int intervalMs);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    void formLoaded();
    void formUnloaded();
    void formGone() { form_ = nullptr; }

  private:
    void rearm();
    void disarm();

    Form* form_;
    int interval_;
    bool enabled_;
    bool formLoaded_ = false;
    Clock::TimerId running_ = 0;
};

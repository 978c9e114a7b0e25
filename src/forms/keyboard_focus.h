// The keyboard's way through a window: Tab and Shift+Tab over the screen's own controls and then
// its label buttons, the focus a window opens on, and the ring that shows a focus the keyboard
// moved.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QKeyEvent;
class QPainter;

// Whether a focus change leaves the focus one the keyboard moved: Tab and Shift+Tab do; the
// window going and coming back keeps what was; anything else (the mouse, code) does not.
bool focusFromKeyboard(Qt::FocusReason reason, bool wasFromKeyboard);
// The ring of a control that has the focus from the keyboard, around the part of it that its
// window shows.
void drawFocusRing(QWidget& widget, int inset = 0);
// The same ring around a rectangle of what the painter paints on.
void drawRing(QPainter& painter, const QRect& ring);

// A control whose ring its window may draw around a wider area than the control: a caption
// that fills its box to the letters rings the button it lies on, a table's cell its row.
class RingPlace {
  public:
    virtual ~RingPlace() = default;
    // Where in the window the window draws the control's ring; empty when the control draws
    // its own.
    virtual QRect ringOnWindow() const = 0;
    virtual bool showsFocusRing() const = 0;
};
// Where a control's ring lies in its window, whoever draws it: all of it, and the part the
// window shows.
QRect focusRingArea(const QWidget& control);
QRect focusRingPlace(const QWidget& control);
// Repaints a control's ring, wherever it lies, once its focus or the last input changed.
void redrawFocusRing(QWidget& control);

// The ring a control leaves to its window: a frame of the ring's size above every control of
// the window, drawn only at its edge and taking no input.
class RingFrame : public QWidget {
  public:
    explicit RingFrame(QWidget& window);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class KeyboardFocus {
  public:
    explicit KeyboardFocus(QWidget& window) : window_(window) {}

    // Label buttons the keyboard reaches after the screen's own controls, in this order.
    void setKeyboardButtons(const std::vector<QWidget*>& buttons);
    // The text a screen reader reads first; see Form::setOpeningFocus.
    void setOpeningFocus(QWidget& control) { openingFocus_ = &control; }

    // Whether any control of the window can take the focus by Tab.
    bool hasFocusableControl() const;
    // Gives the opening focus to the prompt when nothing in the window has the focus.
    void focusOnOpening();
    // Whether the next Tab goes the window's own way rather than Qt's.
    bool walksItself() const;
    // Moves the focus to the next or the previous stop; false when there is none.
    bool walk(bool next);
    // A Tab or Shift+Tab a focused control passes on; true when it moved the focus.
    bool tabKey(const QKeyEvent& event);
    // False when the focus only comes back to the control that had it, because its window was
    // activated again: that is no new GotFocus.
    bool focusArrives(QWidget* control, Qt::FocusReason reason);
    // Shows the ring the focused control leaves to the window where it lies now, or hides it.
    void placeRingFrame();

  private:
    std::vector<QWidget*> stops() const;

    QWidget& window_;
    QPointer<QWidget> lastFocused_;
    QPointer<QWidget> openingFocus_;
    std::vector<QPointer<QWidget>> keyboardButtons_;
    QPointer<RingFrame> ringFrame_;  // made when first needed
};

// The controls of the screens, positioned in twips and named as the screens name them.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>
#include <stdexcept>

#include "forms/control.h"
#include "forms/timer.h"

// A property given a value it refuses (a scroll bar value outside its range, a check box value
// above 2).
struct InvalidPropertyValue : std::runtime_error {
    InvalidPropertyValue() : std::runtime_error("Invalid property value") {}
};

// Pixel fonts at 96 dots per inch, so text keeps the size the twips layout was made for.
QFont kitFont(const QString& family, double points, bool bold = false, bool italic = false);
// The same for a name a child typed, in any alphabet: a letter the family lacks comes from its
// next stand-in, as narrow as the field was made for, not from the system's wide fallback. Kept
// off the screens' own texts, which every stand-in draws whole: the fallbacks of such a font
// are looked up, at some cost, the first time it is drawn.
QFont nameFont(const QString& family, double points);

// The look of the window the control lies on: what its colours are painted as.
const Look& lookOf(const QWidget& control);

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
    // For a box whose text the child replaces rather than edits (a name filled in beforehand, a
    // level): its whole text is selected whenever the focus arrives by a key or by code, and
    // after a key steps it, as a Windows edit control selects its text on Tab. Typing then
    // replaces it, and a screen reader says that it is selected.
    void setReplacedWhole(bool on) { replacedWhole_ = on; }

  protected:
    void paintControl(QPaintEvent* event) override;
    bool controlKey(const QKeyEvent& event) override;
    void focusArrived(Qt::FocusReason reason) override;
    // Inside the box's frame, clear of the arrows that overlap the box's edge.
    int focusRingInset() const override { return 1; }

  private:
    HScrollBar* spin_ = nullptr;
    bool replacedWhole_ = false;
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

  protected:
    void paintControl(QPaintEvent* event) override;
};

class HScrollBar : public Control<QScrollBar> {
  public:
    HScrollBar(QWidget* parent, int min, int max, int value, const TwipsRect& rect);
    // Raised on every change of the value, by the user or by code.
    std::function<void()> onChange;
    // Throws InvalidPropertyValue outside min..max.
    void setValueChecked(int value);
    // Whether the value is changing under a key pressed on the bar itself.
    bool changingByKey() const { return byKey_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintControl(QPaintEvent* event) override;

  private:
    bool byKey_ = false;
};

class CommandButton : public Control<QPushButton> {
  public:
    CommandButton(QWidget* parent, const QString& caption, const TwipsRect& rect);

  protected:
    void paintControl(QPaintEvent* event) override;
};

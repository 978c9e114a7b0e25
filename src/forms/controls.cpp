#include "forms/controls.h"

#include <QAccessible>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "forms/accessibility.h"
#include "forms/fonts.h"
#include "forms/resources.h"

const Look& lookOf(const QWidget& control) {
    return owningForm(control).runtime().look;
}

QFont kitFont(const QString& family, double points, bool bold, bool italic) {
    QFont font(drawnFamily(family));
    font.setPixelSize(qRound(points * 96.0 / 72.0));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont nameFont(const QString& family, double points) {
    QFont font = kitFont(family, points);
    font.setFamilies(drawnFamilies(family));
    return font;
}

namespace {

void setRole(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette shades = widget.palette();
    shades.setColor(role, color);
    widget.setPalette(shades);
}

// In high contrast a control's edge is black: the style draws it in a light grey of its own,
// whatever the palette says.
void blackEdge(QWidget& control, QPainter& painter, const QRect& box) {
    if (lookOf(control).highContrast()) {
        drawFrameLines(painter, box, Qt::black);
    }
}

void blackEdge(QWidget& control, const QRect& box) {
    if (lookOf(control).highContrast()) {
        QPainter painter(&control);
        drawFrameLines(painter, box, Qt::black);
    }
}

// Check boxes and option buttons wrap a long caption onto further lines beside the box, as a
// label does, instead of cutting it off at the control's edge.
void paintWrapped(QAbstractButton& button, QStyleOptionButton option, QStyle::ControlElement box,
                  QStyle::SubElement contents) {
    const QString caption = option.text;
    option.text.clear();
    QStylePainter painter(&button);
    painter.drawControl(box, option);
    const bool check = box == QStyle::CE_CheckBox;
    const QRect indicator = button.style()->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, &button);
    if (check) {
        blackEdge(button, painter, indicator);
    } else if (lookOf(button).highContrast()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(indicator).adjusted(1, 1, -1, -1));
        painter.restore();
    }
    option.text = caption;
    const QRect area = button.style()->subElementRect(contents, &option, &button);
    const QRect textArea(area.left(), 0, button.width() - area.left(), button.height());
    painter.setFont(button.font());
    painter.setPen(button.palette().color(
        button.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
}

}  // namespace

Label::Label(QWidget* parent, const QString& caption, const TwipsRect& rect)
    : Control<QLabel>(parent, rect) {
    setText(caption);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

// A screen reader hears a changed caption, such as Check turning into Next. Orca says nothing of
// a name change that Qt reports, so a focused label announces its new caption too, unless it is
// read by a name of its own.
void Label::setCaption(const QString& caption) {
    if (caption == text()) {
        return;
    }
    setText(caption);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    if (hasFocus() && accessibleName().isEmpty()) {
        announce(*this, caption);
    }
}

void Label::setForeColor(const QColor& color) {
    setRole(*this, QPalette::WindowText, lookOf(*this).ink(color));
}

void Label::setBackColor(const QColor& color) {
    setRole(*this, QPalette::Window, lookOf(*this).ground(color));
    setAutoFillBackground(true);
}

// A bordered label's frame is black whatever colour its text is.
void Label::setBorder(bool fixedSingle) {
    border_ = fixedSingle;
    setContentsMargins(fixedSingle ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void Label::paintControl(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (border_) {
        QPainter painter(this);
        drawFrameLines(painter, rect(), Qt::black);
    }
}

Shape::Shape(QWidget* parent, Kind kind, const TwipsRect& rect)
    : QWidget(parent), kind_(kind), rect_(rect) {
    placeInTwips(*this, rect);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool Shape::contains(float x, float y) const {
    const auto left = static_cast<float>(rect_.left);
    const auto top = static_cast<float>(rect_.top);
    const auto right = static_cast<float>(rect_.left + rect_.width);
    const auto bottom = static_cast<float>(rect_.top + rect_.height);
    return left < x && x < right && top < y && y < bottom;
}

// A hot area's colour is set back on every rest, nearly always to what it was already.
void Shape::setFillColor(const QColor& color) {
    const QColor fill = lookOf(*this).fill(color);
    if (filled_ && fill == fill_) {
        return;
    }
    fill_ = fill;
    filled_ = true;
    update();
}

void Shape::setFillTransparent() {
    filled_ = false;
    update();
}

void Shape::setBorderColor(const QColor& color) {
    border_ = lookOf(*this).ink(color);
    update();
}

void Shape::setBorderWidth(int pixels) {
    borderWidth_ = pixels;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : QPen(Qt::NoPen));
    painter.setBrush(filled_ ? QBrush(fill_) : QBrush(Qt::NoBrush));
    const qreal inset = borderWidth_ / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (kind_ == Kind::RoundedRectangle) {
        const qreal radius = std::min(box.width(), box.height()) / 4.0;
        painter.drawRoundedRect(box, radius, radius);
    } else {
        painter.drawRect(box);
    }
}

Line::Line(QWidget* parent, int x1, int y1, int x2, int y2)
    : QWidget(parent),
      from_(twipsToPixels(x1), twipsToPixels(y1)),
      to_(twipsToPixels(x2), twipsToPixels(y2)) {
    const QRect box = QRect(from_, to_).normalized().adjusted(0, 0, 1, 1);
    setGeometry(box);
    from_ -= box.topLeft();
    to_ -= box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setBorderColor(const QColor& color) {
    color_ = lookOf(*this).ink(color);
    update();
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (from_.x() == to_.x() || from_.y() == to_.y()) {
        painter.fillRect(rect(), color_);  // the control is the line, one pixel thick
        return;
    }
    painter.setPen(QPen(color_, 1));
    painter.drawLine(from_, to_);
}

Image::Image(QWidget* parent, const TwipsRect& rect) : Control<QWidget>(parent, rect) {}

void Image::setPicture(const QPixmap& picture) {
    picture_ = lookOf(*this).picture(picture);
    update();
}

void Image::paintControl(QPaintEvent*) {
    if (!picture_.isNull()) {
        QPainter painter(this);
        drawPicture(painter, picture_);
    }
}

TextBox::TextBox(QWidget* parent, const QString& text, const TwipsRect& rect)
    : Control<QLineEdit>(parent, rect) {
    setText(text);
    connect(this, &QLineEdit::textChanged, [this] {
        if (onChange) {
            form().runtime().dispatch(onChange);
        }
    });
}

void TextBox::setForeColor(const QColor& color) {
    setRole(*this, QPalette::Text, lookOf(*this).ink(color));
}

void TextBox::setBackColor(const QColor& color) {
    setRole(*this, QPalette::Base, lookOf(*this).ground(color));
}

void TextBox::paintControl(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    blackEdge(*this, rect());
}

void TextBox::stepWith(HScrollBar& bar) {
    spin_ = &bar;
    bar.setFocusPolicy(Qt::ClickFocus);
}

bool TextBox::controlKey(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (spin_ == nullptr || !plain || (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down)) {
        return false;
    }
    spin_->triggerAction(event.key() == Qt::Key_Up ? QAbstractSlider::SliderSingleStepAdd
                                                   : QAbstractSlider::SliderSingleStepSub);
    if (replacedWhole_) {
        selectAll();
    }
    // The value a key stepped to is spoken: Orca says nothing of a text changed by code.
    announce(*this, text());
    return true;
}

// A click puts the caret where it points.
void TextBox::focusArrived(Qt::FocusReason reason) {
    if (replacedWhole_ && reason != Qt::MouseFocusReason) {
        selectAll();
    }
}

CheckBox::CheckBox(QWidget* parent, const QString& caption, const TwipsRect& rect)
    : Control<QCheckBox>(parent, rect) {
    setText(caption);
    connect(this, &QCheckBox::stateChanged, [this] {
        if (onClick) {
            form().runtime().dispatch(onClick);
        }
    });
}

int CheckBox::value() const {
    switch (checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void CheckBox::setValue(int value) {
    if (value < 0 || value > 2) {
        throw InvalidPropertyValue();
    }
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::paintControl(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(*this, option, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents);
}

// The user only ticks and clears; greyed is for code.
void CheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

OptionButton::OptionButton(QWidget* parent, const QString& caption, const TwipsRect& rect)
    : Control<QRadioButton>(parent, rect) {
    setText(caption);
    connect(this, &QRadioButton::toggled, [this](bool on) {
        if (on && onClick) {
            form().runtime().dispatch(onClick);
        }
    });
}

void OptionButton::paintControl(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(*this, option, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents);
}

Frame::Frame(QWidget* parent, const QString& caption, const TwipsRect& rect)
    : Control<QGroupBox>(parent, rect) {
    setTitle(caption);
}

void Frame::paintControl(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    if (!lookOf(*this).highContrast()) {
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect titleArea =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The frame starts below the title, as the style draws it.
    QPainter painter(this);
    drawFrameLines(painter, rect().adjusted(0, titleArea.bottom() + 1, 0, 0), Qt::black);
}

HScrollBar::HScrollBar(QWidget* parent, int min, int max, int value, const TwipsRect& rect)
    : Control<QScrollBar>(parent, rect) {
    setOrientation(Qt::Horizontal);
    setRange(min, max);
    setValue(value);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    // Right and Up raise the value as the right arrow does; a scroll bar of Qt's inverts them.
    setInvertedControls(false);
    connect(this, &QScrollBar::valueChanged, [this] {
        if (onChange) {
            form().runtime().dispatch(onChange);
        }
    });
}

void HScrollBar::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback<bool> byKey(byKey_, true);
    Control<QScrollBar>::keyPressEvent(event);
}

void HScrollBar::paintControl(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    blackEdge(*this, rect());
}

void HScrollBar::setValueChecked(int value) {
    if (value < minimum() || value > maximum()) {
        throw InvalidPropertyValue();
    }
    setValue(value);
}

CommandButton::CommandButton(QWidget* parent, const QString& caption, const TwipsRect& rect)
    : Control<QPushButton>(parent, rect) {
    setText(caption);
    // A focused push button answers Enter as well as Space, as it does on Windows; Qt gives
    // Enter to push buttons in dialogs only.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, [this] {
        if (onClick) {
            form().runtime().dispatch(onClick);
        }
    });
}

// The style's own focus mark is left out: the ring is the one mark on every system, shown after
// Tab and never after a click, where Windows' style would show its dotted one either way.
void CommandButton::paintControl(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    blackEdge(*this, painter, rect());
}

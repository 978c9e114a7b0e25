#include "forms/form.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "forms/accessibility.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "platform/single_instance.h"

int mouseButtonCode(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

namespace {

Qt::WindowFlags flagsFor(Form::Border border) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (border == Form::Border::FixedDialog) {
        flags |= Qt::Dialog;
    }
    return flags;
}

}  // namespace

Form::Form(Runtime& runtime, int clientWidthTwips, int clientHeightTwips, Border border)
    : QWidget(nullptr),
      runtime_(runtime),
      placement_(*this, client_,
                 QSize(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips))) {
    setWindowFlags(flagsFor(border));
    setPalette(runtime.look.palette());
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

Form::~Form() = default;

void Form::load() {
    loaded_ = true;
    timers_.arm();
    Form_Load();
}

bool Form::unload() {
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel || !loaded_) {
        return false;
    }
    Form_Unload();
    discard();
    runtime_.loadedForms.forget(*this);
    return true;
}

void Form::discard() {
    loaded_ = false;
    timers_.disarm();
    QWidget::setVisible(false);
}

// A screen reader hears the new caption of a window on show, unless the window has a name of its
// own. Orca says nothing of a name change that Qt reports, so the caption is announced too.
void Form::setCaption(const QString& caption) {
    if (caption == windowTitle()) {
        return;
    }
    setWindowTitle(caption);
    if (!accessibleName().isEmpty()) {
        return;
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    if (isVisible()) {
        announce(*this, caption);
    }
}

void Form::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void Form::setBackColor(const QColor& color) {
    QPalette shades = palette();
    shades.setColor(QPalette::Window, runtime_.look.ground(color));
    setPalette(shades);
    setAutoFillBackground(true);
}

void Form::setMouseIcon(const QCursor& cursor) {
    mouseIcon_ = cursor;
    if (pointer_ == Pointer::Custom) {
        setCursor(mouseIcon_);
    }
}

void Form::setMousePointer(Pointer pointer) {
    pointer_ = pointer;
    setCursor(pointer == Pointer::Custom ? mouseIcon_ : QCursor(Qt::ArrowCursor));
}

void Form::setVisible(bool visible) {
    if (visible) {
        placement_.placeOnFirstShow();
        keepAboveOwner();
    }
    QWidget::setVisible(visible);
    if (visible) {
        bringForward();
    }
}

void Form::bringForward() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();  // the offscreen platform has no stacking and says so on every call
    }
    activateWindow();
    takeFront(*this);
}

void Form::keepAboveOwner() {
    if (owner_ == nullptr) {
        return;
    }
    winId();
    owner_->winId();
    windowHandle()->setTransientParent(owner_->windowHandle());
}

// A window whose controls cannot take the focus gets it itself whenever it is activated. A
// disabled window takes no input, and its activation (a click on it) changes nothing either.
// The first move or activation after showing tells what frame the window manager gave it.
bool Form::event(QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) {
        placement_.fitRealFrame();
    }
    if (event->type() == QEvent::WindowActivate && loaded_ && inputEnabled()) {
        runtime_.noteActivated(*this);
        if (!focus_.hasFocusableControl()) {
            focus_.focusOnOpening();
            runtime_.dispatch([this] { Form_GotFocus(); });
        }
    }
    return QWidget::event(event);
}

void Form::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!picture_.isNull() && !runtime_.look.plainGrounds()) {
        QPainter painter(this);
        painter.translate(-scrolled());
        drawPicture(painter, picture_);
    }
}

void Form::Form_MouseMove(int, int, float, float) {}
void Form::Form_MouseDown(int, int, float, float) {}
void Form::Form_MouseUp(int, int, float, float) {}
void Form::Form_KeyDown(int&, int) {}

// Positions are the client area's, however far it is scrolled.
void Form::raiseMouse(MouseHandler handler, const QMouseEvent& event, int button) {
    const QPointF at = event.position() + QPointF(scrolled());
    runtime_.dispatch([&] {
        (this->*handler)(button, shiftCode(event.modifiers()), pixelsToTwips(at.x()),
                         pixelsToTwips(at.y()));
    });
}

void Form::mouseMoveEvent(QMouseEvent* event) {
    raiseMouse(&Form::Form_MouseMove, *event, mouseButtonCode(event->buttons()));
}

void Form::mousePressEvent(QMouseEvent* event) {
    raiseMouse(&Form::Form_MouseDown, *event, mouseButtonCode(event->button()));
}

void Form::mouseReleaseEvent(QMouseEvent* event) {
    raiseMouse(&Form::Form_MouseUp, *event, mouseButtonCode(event->button()));
}

// Qt's default turns the second press of a double-click into another press; here it is only a
// DblClick, so a double-click acts once.
void Form::mouseDoubleClickEvent(QMouseEvent*) {
    runtime_.dispatch([this] { Form_DblClick(); });
}

void Form::wheelEvent(QWheelEvent* event) {
    if (!client_.wheel(event)) {
        event->ignore();
    }
}

bool Form::previewKeyDown(QKeyEvent* event) {
    if (!keyPreview_) {
        return false;
    }
    int keyCode = virtualKeyCode(*event);
    runtime_.dispatch([&] { Form_KeyDown(keyCode, shiftCode(event->modifiers())); });
    return keyCode == 0 || !loaded_;
}

// Keys reach the window itself only when none of its controls has the focus.
void Form::keyPressEvent(QKeyEvent* event) {
    int keyCode = virtualKeyCode(*event);
    runtime_.dispatch([&] { Form_KeyDown(keyCode, shiftCode(event->modifiers())); });
    if (keyCode != 0) {
        closeOnEscape(*event);
    }
}

// A label button has no keys of its own: what it does not press with reaches the window as if
// nothing had the focus, but never a second time after key preview showed it.
void Form::keyPastLabel(QKeyEvent* event) {
    if (keyPreview_) {
        closeOnEscape(*event);
    } else {
        keyPressEvent(event);
    }
}

// Escape does what the close box does, question and all.
void Form::closeOnEscape(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event.key() == Qt::Key_Escape && plain && !runtime_.keyRepeats.isRepeat(event)) {
        close();
    }
}

bool Form::focusNextPrevChild(bool next) {
    return focus_.walksItself() ? focus_.walk(next) : QWidget::focusNextPrevChild(next);
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!inputEnabled() || !loaded_) {
        return;
    }
    runtime_.dispatch([this] { unload(); });
}

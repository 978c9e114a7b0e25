#include "forms/form.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "forms/accessibility.h"
#include "forms/classic_palette.h"
#include "forms/controls.h"
#include "forms/placement.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"

#ifdef Q_OS_WIN
#include "platform/windows_api.h"
#endif

int mouseButtonCode(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

Form::Form(Runtime& runtime, int clientWidthTwips, int clientHeightTwips, Border border)
    : QWidget(nullptr), runtime_(runtime) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (border == Border::FixedDialog) {
        flags |= Qt::Dialog;
    }
    setWindowFlags(flags);
    useClassicPalette(*this);
    clientSize_ = QSize(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips));
    setFixedSize(clientSize_);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

Form::~Form() {
    if (!inputEnabled_) {
        qApp->removeEventFilter(this);
    }
    disarmTimers();
    for (Timer* timer : timers_) {
        timer->formGone();
    }
}

void Form::load() {
    loaded_ = true;
    armTimers();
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
    disarmTimers();
    QWidget::setVisible(false);
}

void Form::setEnabled(bool enabled) {
    if (enabled == inputEnabled_) {
        return;
    }
    inputEnabled_ = enabled;
    if (enabled) {
        qApp->removeEventFilter(this);
    } else {
        qApp->installEventFilter(this);
    }
}

namespace {

// A step of the scroll bar, and the margin kept around a control scrolled into sight: a little
// more than the hot area reaches around a label button's caption.
constexpr int kScrollStep = 240;

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Installed on the application only while this screen is disabled: input meant for the
// window or any of its controls goes nowhere.
bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && isUserInput(event->type()) &&
        static_cast<QWidget*>(watched)->window() == this) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form::placeAt(int leftTwips, int topTwips) {
    centred_ = false;
    leftTwips_ = leftTwips;
    topTwips_ = topTwips;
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
    shades.setColor(QPalette::Window, color);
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
    if (visible && !placed_) {
        placeOnFirstShow();
    }
    if (visible) {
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
#ifdef Q_OS_WIN
    // Qt only flashes the task bar button of a program that is not in front, and leaves a
    // minimised window as it is; the start that knocked has let this one come forward.
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        const auto window = reinterpret_cast<HWND>(winId());
        if (IsIconic(window)) {
            ShowWindow(window, SW_RESTORE);
        }
        SetForegroundWindow(window);
    }
#endif
}

void Form::placeOnFirstShow() {
    placed_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const QMargins frame = assumedFrame();
    if (screen != nullptr) {
        fitInto(area, frame);
    }
    const QSize outer = size().grownBy(frame);
    if (centred_) {
        if (screen != nullptr) {
            move(centredIn(outer, area));
        }
        return;
    }
    // The client area goes where it was asked, unless the frame around it would leave the area.
    const QPoint client(twipsToPixels(leftTwips_), twipsToPixels(topTwips_));
    const QPoint corner = client - QPoint(frame.left(), frame.top());
    const QPoint placed = screen != nullptr ? keepInside(QRect(corner, outer), area) : corner;
    setGeometry(QRect(client + placed - corner, size()));
}

void Form::setClientSize(const QSize& size) {
    clientSize_ = size;
    const QScreen* where = screen();
    if (!placed_ || where == nullptr) {
        setFixedSize(size);
        return;
    }
    const QMargins frame = frameAround();
    fitInto(where->availableGeometry(), frame);
    const QRect outer(frameGeometry().topLeft(), this->size().grownBy(frame));
    const QPoint corner = keepInside(outer, where->availableGeometry());
    if (corner != outer.topLeft()) {
        move(corner);
    }
}

QList<QWidget*> Form::controls() const {
    QList<QWidget*> all = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    all.removeOne(across_);
    all.removeOne(down_);
    return all;
}

QRect Form::view() const {
    QRect shown = rect();
    if (down_ != nullptr && down_->isVisibleTo(this)) {
        shown.setRight(down_->x() - 1);
    }
    if (across_ != nullptr && across_->isVisibleTo(this)) {
        shown.setBottom(across_->y() - 1);
    }
    return shown;
}

// The window manager's frame once it has framed the window, the assumed one before.
QMargins Form::frameAround() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins real(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return real.isNull() ? assumedFrame() : real;
}

// The window at its client size where that fits the area with the frame around it; else as
// large as fits, with a scroll bar beside or below its client area, or both.
void Form::fitInto(const QRect& area, const QMargins& frame) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize view = clientView(clientSize_, area.size().shrunkBy(frame), bar);
    const QSize hidden = clientSize_ - view;
    setFixedSize(view + QSize(hidden.height() > 0 ? bar : 0, hidden.width() > 0 ? bar : 0));
    if (hidden.width() > 0 && across_ == nullptr) {
        across_ = addScrollBar(Qt::Horizontal);
    }
    if (hidden.height() > 0 && down_ == nullptr) {
        down_ = addScrollBar(Qt::Vertical);
    }
    if (across_ != nullptr) {
        across_->setGeometry(0, view.height(), view.width(), bar);
        across_->setRange(0, std::max(hidden.width(), 0));
        across_->setPageStep(view.width());
        across_->setVisible(hidden.width() > 0);
    }
    if (down_ != nullptr) {
        down_->setGeometry(view.width(), 0, bar, view.height());
        down_->setRange(0, std::max(hidden.height(), 0));
        down_->setPageStep(view.height());
        down_->setVisible(hidden.height() > 0);
    }
}

// The mouse scrolls with the bars or the wheel, the keyboard by moving the focus. The bars take
// no focus, so Tab goes on as it did.
QScrollBar* Form::addScrollBar(Qt::Orientation orientation) {
    auto* bar = new QScrollBar(orientation, this);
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

// The controls move, not the window: each stays a child of its window where the screens put it.
void Form::scrollTo(const QPoint& corner) {
    const QPoint by = scrolled_ - corner;
    if (by.isNull()) {
        return;
    }
    scrolled_ = corner;
    for (QWidget* control : controls()) {
        control->move(control->pos() + by);
    }
    update();
}

namespace {

// How far a span must move to lie inside [0, room) with a margin, where there is room for it.
int intoSight(int start, int length, int room, int margin) {
    if (start < margin) {
        return start - margin;
    }
    const int past = start + length + margin - room;
    return past > 0 ? std::min(past, start - margin) : 0;
}

}  // namespace

// A control that takes the focus comes into sight with a margin, enough for the hot area
// around a label button. One clicked is where the pointer is, and stays under it.
void Form::showFocused(QWidget* control) {
    if (control == nullptr || control->window() != this ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const int margin = twipsToPixels(kScrollStep);
    const QRect place(control->mapTo(this, QPoint(0, 0)), control->size());
    if (across_ != nullptr && across_->isVisible()) {
        across_->setValue(scrolled_.x() +
                          intoSight(place.left(), place.width(), across_->width(), margin));
    }
    if (down_ != nullptr && down_->isVisible()) {
        down_->setValue(scrolled_.y() +
                        intoSight(place.top(), place.height(), down_->height(), margin));
    }
}

// The wheel turns the bar for the height; a sideways turn, or a window that is only too wide,
// the one for the width.
void Form::wheelEvent(QWheelEvent* event) {
    const bool sideways = event->angleDelta().x() != 0 || down_ == nullptr || !down_->isVisible();
    QScrollBar* bar = sideways ? across_ : down_;
    if (bar != nullptr && bar->isVisible()) {
        QCoreApplication::sendEvent(bar, event);
    } else {
        event->ignore();
    }
}

// The first time the window shows with the window manager's frame around it, that frame and
// not the assumed one decides what fits and where the window goes. Later moves are the user's.
void Form::fitRealFrame() {
    const QScreen* where = screen();
    if (framed_ || !placed_ || !isVisible() || where == nullptr ||
        frameGeometry().size() == size()) {
        return;
    }
    framed_ = true;
    setClientSize(clientSize_);
}

void Form::setOwner(Form& owner) {
    owner_ = &owner;
}

void Form::keepAboveOwner() {
    if (owner_ == nullptr) {
        return;
    }
    winId();
    owner_->winId();
    windowHandle()->setTransientParent(owner_->windowHandle());
}

bool Form::hasFocusableControl() const {
    const auto children = findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [this](const QWidget* child) {
        return (child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(this) &&
               child->isEnabled();
    });
}

// A window whose controls cannot take the focus gets it itself whenever it is activated. A
// disabled window takes no input, and its activation (a click on it) changes nothing either.
// The first move or activation after showing tells what frame the window manager gave it.
bool Form::event(QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) {
        fitRealFrame();
    }
    if (event->type() == QEvent::WindowActivate && loaded_ && inputEnabled_) {
        runtime_.noteActivated(*this);
        if (!hasFocusableControl()) {
            focusOnOpening();
            runtime_.dispatch([this] { Form_GotFocus(); });
        }
    }
    return QWidget::event(event);
}

// Qt gives the focus to the window's first control after the activation's events, and only to
// one the Tab key reaches by itself; a window without one would keep none, and Orca would take
// the first key's new focus for the one it already had and say nothing of it.
void Form::focusOnOpening() {
    if (openingFocus_ != nullptr && focusWidget() == nullptr && openingFocus_->isVisibleTo(this) &&
        openingFocus_->isEnabled()) {
        openingFocus_->setFocus(Qt::OtherFocusReason);
    }
}

void Form::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.translate(-scrolled_);
        drawPicture(painter, picture_);
    }
}

void Form::Form_MouseMove(int, int, float, float) {}
void Form::Form_MouseDown(int, int, float, float) {}
void Form::Form_MouseUp(int, int, float, float) {}
void Form::Form_KeyDown(int&, int) {}

void Form::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(scrolled_);
    runtime_.dispatch([&] {
        Form_MouseMove(mouseButtonCode(event->buttons()), shiftCode(event->modifiers()),
                       pixelsToTwips(at.x()), pixelsToTwips(at.y()));
    });
}

void Form::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(scrolled_);
    runtime_.dispatch([&] {
        Form_MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()),
                       pixelsToTwips(at.x()), pixelsToTwips(at.y()));
    });
}

void Form::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(scrolled_);
    runtime_.dispatch([&] {
        Form_MouseUp(mouseButtonCode(event->button()), shiftCode(event->modifiers()),
                     pixelsToTwips(at.x()), pixelsToTwips(at.y()));
    });
}

// Qt's default turns the second press of a double-click into another press; here it is only a
// DblClick, so a double-click acts once.
void Form::mouseDoubleClickEvent(QMouseEvent*) {
    runtime_.dispatch([this] { Form_DblClick(); });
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
    if (event.key() == Qt::Key_Escape && plain && !event.isAutoRepeat()) {
        close();
    }
}

void Form::setKeyboardButtons(const std::vector<QWidget*>& buttons) {
    keyboardButtons_.assign(buttons.begin(), buttons.end());
}

// The screen's own controls in their tab order, then its label buttons: whatever shows and
// is enabled.
std::vector<QWidget*> Form::keyboardStops() const {
    std::vector<QWidget*> stops;
    for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) &&
            widget->isEnabled() && widget->window() == this) {
            stops.push_back(widget);
        }
    }
    for (const QPointer<QWidget>& button : keyboardButtons_) {
        if (button && button->isVisibleTo(this) && button->isEnabled()) {
            stops.push_back(button);
        }
    }
    return stops;
}

// Focus that leaves a control being hidden moves as Qt moves it, among the screen's own
// controls, so no ring appears without a key; Tab and Shift+Tab reach the label buttons too.
bool Form::focusNextPrevChild(bool next) {
    QWidget* current = QApplication::focusWidget();
    const bool leavingHidden = current != nullptr && current != this && !current->isVisible();
    const bool fromOpening = current != nullptr && current == openingFocus_;
    if ((keyboardButtons_.empty() && !fromOpening) || leavingHidden) {
        return QWidget::focusNextPrevChild(next);
    }
    return walkFocus(next);
}

// A focused control sends its Tab here first: it may itself be hidden by now, as the exam
// run's answer boxes are under the mark.
bool Form::tabKey(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    if (!plain || !tab || keyboardButtons_.empty()) {
        return false;
    }
    const bool back = event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
    return walkFocus(!back);
}

bool Form::walkFocus(bool next) {
    const std::vector<QWidget*> stops = keyboardStops();
    if (stops.empty()) {
        return false;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const auto found = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    std::ptrdiff_t at = 0;
    if (found == stops.end()) {
        at = next ? 0 : count - 1;
    } else {
        at = (std::distance(stops.begin(), found) + (next ? 1 : count - 1)) % count;
    }
    stops.at(static_cast<std::size_t>(at))
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Focus that comes back to the control that had it, because its window was activated again,
// is not a new GotFocus: a message box closing would otherwise clear what it complains about.
bool Form::focusArrives(QWidget* control, Qt::FocusReason reason) {
    const bool reactivation =
        reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (reactivation && lastFocused_ == control) {
        return false;
    }
    lastFocused_ = control;
    return true;
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!isEnabled() || !loaded_) {
        return;
    }
    runtime_.dispatch([this] { unload(); });
}

void Form::addTimer(Timer* timer) {
    timers_.push_back(timer);
}

void Form::removeTimer(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void Form::armTimers() {
    for (Timer* timer : timers_) {
        timer->formLoaded();
    }
}

void Form::disarmTimers() {
    for (Timer* timer : timers_) {
        timer->formUnloaded();
    }
}

#include "support/driver.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "forms/controls.h"
#include "forms/twips.h"

namespace drive {

namespace {

QPoint pixels(float x, float y) {
    return {static_cast<int>(std::lround(x / kTwipsPerPixel)),
            static_cast<int>(std::lround(y / kTwipsPerPixel))};
}

QWidget& keyTarget(QWidget& target) {
    QWidget* window = target.window();
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() == window) {
        return *focused;
    }
    return window->focusWidget() != nullptr ? *window->focusWidget() : *window;
}

// A point of the target in pixels, the window's client area for a window. On a window too
// large for its screen, a point out of sight is first scrolled just into it by the window's
// bars, as a person would, and given where it then shows. A disabled window does not scroll.
QPoint inSight(QWidget& target, QPoint at) {
    constexpr int kMargin = 8;
    const auto* form = dynamic_cast<const Form*>(&target);
    const auto* window = dynamic_cast<const Form*>(target.window());
    const QPoint inWindow =
        target.mapTo(target.window(), at) - (form != nullptr ? form->scrolled() : QPoint());
    for (const Qt::Orientation way : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = scrollBarOf(*target.window(), way);
        if (bar == nullptr || !bar->isVisible() || window == nullptr || !window->inputEnabled()) {
            continue;
        }
        // The bar is as long as the part of the client area that shows.
        const int along = way == Qt::Horizontal ? inWindow.x() : inWindow.y();
        const int shown = way == Qt::Horizontal ? bar->width() : bar->height();
        if (along < 0 || along >= shown) {
            bar->setValue(bar->value() + along - (along < 0 ? kMargin : shown - kMargin));
            QApplication::processEvents();
        }
    }
    return form != nullptr ? at - form->scrolled() : at;
}

// One button going down or up at a window, stamped as the window system stamps it.
void sendButton(QWidget& window, QPoint local, QPoint global, Qt::MouseButton button,
                QEvent::Type type, int timestamp) {
    QTestPrivate::qtestMouseButtons.setFlag(button, type == QEvent::MouseButtonPress);
    qt_handleMouseEvent(window.windowHandle(), local, global, QTestPrivate::qtestMouseButtons,
                        button, type, Qt::NoModifier, timestamp);
    QApplication::processEvents();
}

// The second press lands on whichever window lies under the pointer by then: the first press
// may have opened another screen in place of the one clicked.
void doubleClickAtPixel(QWidget& target, QPoint at, Qt::MouseButton button) {
    constexpr int kBetweenPresses = 60;
    QWidget& first = *target.window();
    const QPoint local = target.mapTo(&first, inSight(target, at));
    const QPoint global = first.mapToGlobal(local);
    const int time = QTest::lastMouseTimestamp += kBetweenPresses;
    sendButton(first, local, global, button, QEvent::MouseButtonPress, time);
    sendButton(first, local, global, button, QEvent::MouseButtonRelease, time);
    QWidget* second = QApplication::topLevelAt(global);
    if (second == nullptr) {
        second = &first;
    }
    const QPoint there = second->mapFromGlobal(global);
    const int later = time + kBetweenPresses;
    sendButton(*second, there, global, button, QEvent::MouseButtonPress, later);
    sendButton(*second, there, global, button, QEvent::MouseButtonRelease, later);
    QTest::lastMouseTimestamp = later + QTest::mouseDoubleClickInterval;
}

}  // namespace

QScrollBar* scrollBarOf(const QWidget& window, Qt::Orientation orientation) {
    for (QScrollBar* bar : window.findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->orientation() == orientation && dynamic_cast<HScrollBar*>(bar) == nullptr) {
            return bar;
        }
    }
    return nullptr;
}

void move(QWidget& target, float x, float y) {
    QTest::mouseMove(&target, inSight(target, pixels(x, y)));
}

void press(QWidget& target, float x, float y, Qt::MouseButton button) {
    QTest::mousePress(&target, button, Qt::NoModifier, inSight(target, pixels(x, y)));
}

void release(QWidget& target, float x, float y, Qt::MouseButton button) {
    QTest::mouseRelease(&target, button, Qt::NoModifier, inSight(target, pixels(x, y)));
}

void pressAt(QWidget& window, float x, float y, Qt::MouseButton button) {
    const QPointer<QWidget> alive(&window);
    press(window, x, y, button);
    if (alive && alive->isVisible()) {
        release(window, x, y, button);
        return;
    }
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other->isVisible()) {
            release(*other, 0, 0, button);
            return;
        }
    }
}

void click(QWidget& control) {
    const QPoint middle = inSight(control, control.rect().center());
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, middle);
}

void doubleClick(QWidget& target, float x, float y, Qt::MouseButton button) {
    doubleClickAtPixel(target, pixels(x, y), button);
}

void doubleClick(QWidget& control) {
    doubleClickAtPixel(control, control.rect().center(), Qt::LeftButton);
}

// The event loop runs between two keys, as it does between a person's: what a key left for
// later (a GotFocus, a press a screen reader asked for) is done before the next one.
void type(QWidget& target, const QString& text) {
    for (const QChar character : text) {
        QTest::keyClicks(&keyTarget(target), QString(character));
        settle();
    }
}

void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&keyTarget(target), key, modifiers);
    settle();
}

std::vector<QWidget*> tabRound(QWidget& window, const std::function<void(QWidget&)>& visit) {
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    settle();
    std::vector<QWidget*> stops;
    for (int i = 0; i < 30; ++i) {
        key(window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || (!stops.empty() && focused == stops.front())) {
            break;
        }
        stops.push_back(focused);
        if (visit) {
            visit(*focused);
        }
    }
    return stops;
}

void closeBox(QWidget& window) {
    window.close();
}

void resetMouse() {
    QWidget scratch;
    scratch.setGeometry(0, 0, 8, 8);
    scratch.show();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (QTestPrivate::qtestMouseButtons.testFlag(button)) {
            QTest::mouseRelease(&scratch, button, Qt::NoModifier, QPoint(1, 1));
        }
    }
    QTest::mouseMove(&scratch, QPoint(2, 2));
}

// What one round queues may queue more: a window activated in one round gives its focus, whose
// GotFocus runs in the next, as does what the window announced while it opened.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
}

}  // namespace drive

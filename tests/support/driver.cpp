#include "support/driver.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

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

}  // namespace

void move(QWidget& target, float x, float y) {
    QTest::mouseMove(&target, pixels(x, y));
}

void press(QWidget& target, float x, float y, Qt::MouseButton button) {
    QTest::mousePress(&target, button, Qt::NoModifier, pixels(x, y));
}

void release(QWidget& target, float x, float y, Qt::MouseButton button) {
    QTest::mouseRelease(&target, button, Qt::NoModifier, pixels(x, y));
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
    const QPoint middle = control.rect().center();
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, middle);
}

void type(QWidget& target, const QString& text) {
    QTest::keyClicks(&keyTarget(target), text);
}

void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&keyTarget(target), key, modifiers);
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

void settle() {
    QApplication::processEvents();
}

}  // namespace drive

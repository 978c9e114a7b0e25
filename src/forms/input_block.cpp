#include "forms/input_block.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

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

InputBlock::~InputBlock() {
    setBlocked(false);
}

// The filter sits on the application only while the window is blocked, so that input meant
// for any of its controls is caught before the control sees it.
void InputBlock::setBlocked(bool blocked) {
    if (blocked == blocked_) {
        return;
    }
    blocked_ = blocked;
    if (blocked) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event) {
    return watched->isWidgetType() && isUserInput(event->type()) &&
           static_cast<QWidget*>(watched)->window() == &window_;
}

#include "forms/last_input.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "forms/keyboard_focus.h"

LastInput::LastInput() {
    QCoreApplication::instance()->installEventFilter(this);
}

LastInput::~LastInput() {
    QCoreApplication::instance()->removeEventFilter(this);
}

// Every input of the application passes here, whichever window it goes to.
bool LastInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            keyboard_ = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            keyboard_ = false;
            ++mousePresses_;
            if (QWidget* focused = QApplication::focusWidget()) {
                redrawFocusRing(*focused);  // its ring, if it has one, goes
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

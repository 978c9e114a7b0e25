/*
 * Holds helpers the controls share: reaching a widget's Form, placing a widget from twips less its
 * form's scroll offset, and telling a plain Enter, Return or Space key.
 */
#include "forms/control.h"

Form& owningForm(const QWidget& widget) {
    // A static_cast with no check, so this expects the widget's top-level window to be a Form.
    return *static_cast<Form*>(widget.window());
}

// On a window scrolled, its client area starts left of and above the window's corner.
void placeInTwips(QWidget& widget, const TwipsRect& rect) {
    const auto* form = dynamic_cast<const Form*>(widget.parentWidget());
    // A control whose top is 100 pixels on a form scrolled 40 down is drawn at y 60.
    const QPoint scrolled = form != nullptr ? form->scrolled() : QPoint();
    widget.setGeometry(twipsToPixels(rect.left) - scrolled.x(),
                       twipsToPixels(rect.top) - scrolled.y(), twipsToPixels(rect.width),
                       twipsToPixels(rect.height));
}

bool isPressKey(const QKeyEvent& event) {
    // The keypad bit is masked off so that keypad Enter still counts as plain; any Ctrl, Alt or
    // Shift rules the key out.
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event.key();
    return plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

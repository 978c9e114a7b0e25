/*
 * Turns a Qt key event into the Windows virtual-key code a keyboard handler expects. Keypad keys
 * are tried first, since the keypad's digits and operators have codes of their own. Then
 * main-keyboard digits and letters pass through unchanged, F-keys count up from kKeyF1, and
 * namedKeyCode covers the rest. A key that none of these know yields 0xFF.
 */
#include "forms/virtual_keys.h"

#include <QKeyEvent>

namespace {

constexpr int kKeyF1 = 112;

// Only reached for events that carry the keypad modifier; -1 sends the key on to the general
// mapping. Example: keypad 7 gives kKeyNumpad0 + 7 = 103.
int keypadCode(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return kKeyNumpad0 + (key - Qt::Key_0);
    }
    switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Comma:
            return kKeySeparator;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return kKeyDecimal;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            return kKeyReturn;
        default:
            return -1;
    }
}

// Return and Enter share kKeyReturn, and Tab and Backtab share one code, so shift-tab reads as tab
// here. Comma, Minus and Period here are the main keyboard's, because their keypad twins were
// caught earlier.
int namedKeyCode(int key) {
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return kKeySpace;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Minus:
            return 189;
        case Qt::Key_Period:
            return 190;
        default:
            return -1;
    }
}

}  // namespace

int virtualKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    // Checked first, so a keypad digit or operator is not taken for the main keyboard's key with
    // the same Qt value.
    if (event.modifiers() & Qt::KeypadModifier) {
        const int code = keypadCode(key);
        if (code >= 0) {
            return code;
        }
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return key;  // Qt and Windows share these codes
    }
    // Example: F3 is Key_F1 + 2, giving kKeyF1 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return kKeyF1 + (key - Qt::Key_F1);
    }
    const int code = namedKeyCode(key);
    return code >= 0 ? code : 0xFF;
}

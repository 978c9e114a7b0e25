/*
 * Speaks changes to an answer box through announce, each message led by the box's accessible name.
 */
#include "practice/answer_box.h"

#include "forms/accessibility.h"
#include "forms/controls.h"

void clearAnswer(TextBox& box) {
    const bool answered = !box.text().isEmpty() && box.text() != QStringLiteral("??");
    box.clear();
    if (answered) {
        announce(box, box.accessibleName() + QStringLiteral(": answer cleared."));
    }
}

void sayNotANumber(TextBox& box) {
    announce(box, box.accessibleName() + QStringLiteral(": not a number."));
}

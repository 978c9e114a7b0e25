// One of the program's own message boxes, made as the composition root makes them, looked at
// while it is open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "app/app.h"

// Opens a box in the look given, runs `inside` on it, then closes it. False when no box opened.
inline bool whileMessageBoxOpen(const Look& look, const QString& text, MsgButtons buttons,
                                const std::function<void(QMessageBox&)>& inside) {
    bool seen = false;
    QTimer::singleShot(0, [&seen, &inside] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box open";
            return;
        }
        seen = true;
        inside(*box);
        box->reject();
    });
    const AppServices services = makeSystemServices(look);
    services.dialogs->msgBox(text, buttons, MsgIcon::None, QStringLiteral("Pelorin "));
    return seen;
}

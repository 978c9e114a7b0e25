#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

QtDialogs::QtDialogs(QPalette palette, bool highContrast)
    : palette_(std::move(palette)), highContrast_(highContrast) {}

MsgResult QtDialogs::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                            const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    box.setPalette(palette_);
    if (highContrast_) {
        // The style draws a button's edge in a light grey of its own, whatever the palette.
        box.setStyleSheet(
            QStringLiteral("QPushButton { border: 2px solid black;"
                           " padding: 4px 18px; }"
                           "QPushButton:default { border-width: 3px; }"));
    }
    box.setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    box.setText(text);
    box.setIcon(icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (buttons == MsgButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

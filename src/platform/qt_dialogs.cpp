#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

QtDialogs::QtDialogs(QPalette palette) : palette_(std::move(palette)) {}

MsgResult QtDialogs::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                            const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    box.setPalette(palette_);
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

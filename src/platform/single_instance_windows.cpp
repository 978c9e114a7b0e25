// The single instance on Windows: the lock in the user's local application data; the knock at a
// named pipe named after that folder, which the pipe's access list keeps to the user alone.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

#include "platform/single_instance.h"
#include "platform/single_instance_p.h"
#include "platform/windows_api.h"

namespace instance_system {

// Windows has no runtime folder: the user's own local application data, which nobody else may
// write to, rather than the home folder Qt would name.
QString defaultFolder(QString* /*problem*/) {
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(local.isEmpty() ? QDir::tempPath() : local).filePath(QStringLiteral("Pelorin"));
}

// Pipes have names rather than places: one made of the lock's folder.
QString serverName(const QString& lockFolder) {
    const QByteArray folder = lockFolder.toUtf8();
    return QStringLiteral("pelorin-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex());
}

// Not asked of Windows: the pipe admits the user alone (QLocalServer::UserAccessOption).
unsigned currentUser() {
    return 0;
}

bool peerIsUser(qintptr /*descriptor*/, unsigned /*user*/) {
    return true;
}

// Windows keeps a program in the background from taking the front; this start, which the user
// has just made, may hand that right on.
void letRunningCopyComeForward() {
    AllowSetForegroundWindow(ASFW_ANY);
}

}  // namespace instance_system

void takeFront(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("windows")) {
        return;
    }
    const auto handle = reinterpret_cast<HWND>(window.winId());
    if (IsIconic(handle)) {
        ShowWindow(handle, SW_RESTORE);
    }
    SetForegroundWindow(handle);
}

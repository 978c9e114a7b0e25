// The single instance on Windows: the lock in the user's local application data, a file its
// holder keeps open for writing and lets nobody else open so (the system closes it when the
// holder ends); the knock at a named pipe named after that folder, which the pipe's access list
// keeps to the user alone.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>
#include <string>

#include "platform/single_instance.h"
#include "platform/single_instance_p.h"
#include "platform/windows_api.h"

namespace single_instance_system {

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

namespace {

HANDLE openLock(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Another holder's share mode refuses this open while its handle lives; a person may still read
// the file. A lock left read-only is made writable again.
LockTry takeLock(const QString& path, qintptr* held) {
    HANDLE lock = openLock(path);
    if (lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
            lock = openLock(path);
        }
    }
    if (lock == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                   ? LockTry::HeldElsewhere
                   : LockTry::Impossible;
    }
    *held = reinterpret_cast<qintptr>(lock);
    return LockTry::Taken;
}

void writeLock(qintptr held, const QByteArray& text) {
    const HANDLE lock = reinterpret_cast<HANDLE>(held);
    DWORD written = 0;
    if (SetFilePointer(lock, 0, nullptr, FILE_BEGIN) == 0 &&
        WriteFile(lock, text.constData(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        SetEndOfFile(lock);
    }
}

void dropLock(qintptr held) {
    const HANDLE lock = reinterpret_cast<HANDLE>(held);
    if (SetFilePointer(lock, 0, nullptr, FILE_BEGIN) == 0) {
        SetEndOfFile(lock);
    }
    CloseHandle(lock);
}

}  // namespace single_instance_system

namespace {

bool runsUnderWine() {
    const HMODULE system = GetModuleHandleW(L"ntdll.dll");
    return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

}  // namespace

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

// Wine records an X window manager's minimising of a window that has no minimise box, but the
// window stays normal for Windows, so restoring or activating it maps nothing; only its own
// minimise and restore map it again. Nothing Windows tells says whether that happened (even the
// foreground window may still be this one), so every knock does it.
void uncoverWindow(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("windows") || !runsUnderWine()) {
        return;
    }
    const auto handle = reinterpret_cast<HWND>(window.winId());
    if (!IsIconic(handle)) {
        ShowWindow(handle, SW_MINIMIZE);
        ShowWindow(handle, SW_RESTORE);
    }
}

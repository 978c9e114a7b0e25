#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString lockPathIn(const QString& folder) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("pelorin.lock"));
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder) : lock_(lockPathIn(folder)) {
    // Age alone must never make a lock stale: the program may run for hours. Only a lock whose
    // process has gone counts as left behind.
    lock_.setStaleLockTime(0);
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::tryAcquire() {
    if (lock_.isLocked() || lock_.tryLock()) {
        return true;
    }
    // Only a lock held by a live process means another instance; a folder we cannot write to
    // must not keep the program from starting.
    return lock_.error() != QLockFile::LockFailedError;
}

void SingleInstance::release() {
    lock_.unlock();
}

bool SingleInstance::isHeld() const {
    return lock_.isLocked();
}

QString SingleInstance::lockFilePath() const {
    return lock_.fileName();
}

// A socket file beside the lock; Windows has named pipes instead, named after the folder.
QString SingleInstance::serverName() const {
#ifdef Q_OS_WIN
    const QByteArray folder = QFileInfo(lock_.fileName()).absolutePath().toUtf8();
    return QStringLiteral("pelorin-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex());
#else
    return QDir(QFileInfo(lock_.fileName()).absolutePath())
        .filePath(QStringLiteral("pelorin.socket"));
#endif
}

bool SingleInstance::listen(std::function<void()> onKnock) {
    return isHeld() && listener_.listen(serverName(), std::move(onKnock));
}

bool SingleInstance::knock(int timeoutMs) const {
    return knockAt(serverName(), timeoutMs);
}

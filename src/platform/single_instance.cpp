#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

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

#ifdef Q_OS_WIN

// Windows has no runtime folder: the user's own local application data, which nobody else may
// write to, rather than the home folder Qt would name.
QString SingleInstance::defaultFolder(QString* /*problem*/) {
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(local.isEmpty() ? QDir::tempPath() : local).filePath(QStringLiteral("Pelorin"));
}

#else

namespace {

// Empty when path is a folder of the user's alone: a folder itself rather than a link to one,
// the user's own, and nobody else may write to it. Otherwise why not.
QString whyNotPrivate(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return qt_error_string(errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return QStringLiteral("it is a symbolic link");
    }
    if (!S_ISDIR(status.st_mode)) {
        return QStringLiteral("it is not a folder");
    }
    if (status.st_uid != ::geteuid()) {
        return QStringLiteral("it belongs to another user");
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("other users may write to it");
    }
    return {};
}

bool isFitRuntimeFolder(const QString& path) {
    return QDir::isAbsolutePath(path) && whyNotPrivate(path).isEmpty();
}

// The user's own folder in the temp folder, made when missing; named after the user, so that
// every start of the same user finds it. Empty, with the reason in why, when it is not the
// user's alone.
QString ownFolderInTemp(QString& why) {
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("pelorin-%1").arg(::geteuid()));
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        const QString reason = qt_error_string(errno);
        why = QStringLiteral("cannot make %1: %2").arg(own, reason);
    } else if (const QString unsafe = whyNotPrivate(own); !unsafe.isEmpty()) {
        why = QStringLiteral("cannot use %1: %2").arg(own, unsafe);
    }
    return why.isEmpty() ? own : QString();
}

}  // namespace

QString SingleInstance::defaultFolder(QString* problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isFitRuntimeFolder(runtime)) {
        return runtime;
    }
    QString why;
    const QString own = ownFolderInTemp(why);
    if (problem != nullptr) {
        *problem = why;
    }
    return own;
}

#endif

bool SingleInstance::tryAcquire() {
    if (lock_.isLocked() || lock_.tryLock()) {
        return true;
    }
    // A run that was killed leaves its lock; when this run has been given its process number,
    // as Windows soon does, the lock seems held by a live process, and no start would ever run.
    if (lock_.error() == QLockFile::LockFailedError && heldByThisProcess() &&
        lock_.removeStaleLockFile() && lock_.tryLock()) {
        return true;
    }
    // Only a lock held by a live process means another instance; a folder we cannot write to
    // must not keep the program from starting.
    return lock_.error() != QLockFile::LockFailedError;
}

bool SingleInstance::heldByThisProcess() const {
    qint64 pid = 0;
    QString host;
    QString application;
    return lock_.getLockInfo(&pid, &host, &application) &&
           pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName();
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

bool SingleInstance::listen(std::function<void()> onKnock, const KnockRules& rules) {
    return isHeld() && listener_.listen(serverName(), std::move(onKnock), rules);
}

bool SingleInstance::knock(int timeoutMs) const {
    return knockAt(serverName(), timeoutMs);
}

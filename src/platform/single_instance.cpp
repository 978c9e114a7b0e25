#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "platform/single_instance_p.h"

namespace {

QString lockPathIn(const QString& folder) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("pelorin.lock"));
}

// Qt makes a lock empty and fills it a moment later, having taken its file lock in between. A
// lock found empty is given that moment before it is taken for one that a killed start left.
constexpr int kFillingMs = 100;

bool isReadable(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application);
}

void waitUntilFilled(const QLockFile& lock) {
    const QDeadlineTimer deadline(kFillingMs);
    while (!isReadable(lock) && QFileInfo::exists(lock.fileName()) && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder) : lock_(lockPathIn(folder)) {
    // Age alone must never make a lock stale: the program may run for hours. Only a lock whose
    // process has gone counts as left behind.
    lock_.setStaleLockTime(0);
}

QString SingleInstance::defaultFolder(QString* problem) {
    return instance_system::defaultFolder(problem);
}

bool SingleInstance::tryAcquire() {
    if (lock_.isLocked() || lock_.tryLock()) {
        return true;
    }
    if (lock_.error() == QLockFile::LockFailedError && takeOverLeftLock()) {
        return true;
    }
    // Only a lock held by a live process means another instance; a folder we cannot write to
    // must not keep the program from starting.
    return lock_.error() != QLockFile::LockFailedError;
}

// Qt takes over only a lock that names a process which has ended, and never one it cannot read
// (a start killed between making the lock and filling it), one naming another host, or one
// whose process number has since gone to another process of the same name (this very one, on
// Windows, which soon gives numbers out again); and while another start is taking a lock over,
// or was killed doing so, it leaves it alone. Whatever the lock says, what tells is whether a
// running copy holds it: removeStaleLockFile takes the lock's file lock before removing it (on
// Windows, a file its holder has open cannot be deleted), so a running copy's lock stays.
bool SingleInstance::takeOverLeftLock() {
    if (!isReadable(lock_)) {
        waitUntilFilled(lock_);
    }
    lock_.removeStaleLockFile();
    return lock_.tryLock();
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

QString SingleInstance::serverName() const {
    return instance_system::serverName(QFileInfo(lock_.fileName()).absolutePath());
}

bool SingleInstance::listen(std::function<void()> onKnock, const KnockRules& rules) {
    return isHeld() && listener_.listen(serverName(), std::move(onKnock), rules);
}

bool SingleInstance::knock(int timeoutMs) const {
    return knockAt(serverName(), timeoutMs);
}

#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "platform/single_instance_p.h"

namespace {

QString lockPathIn(const QString& folder) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("pelorin.lock"));
}

// What the lock tells a person who looks at it, in the lines Qt's own lock files have: the
// holder's process number, program, host, machine and boot.
QByteArray holderText() {
    const QString program = QCoreApplication::instance() != nullptr
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : path_(lockPathIn(folder)), held_(single_instance_system::kNoLock) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::defaultFolder(QString* problem) {
    return single_instance_system::defaultFolder(problem);
}

// Nothing a lock says, nor its age, can make it free: the program may run for days, and a
// process number is soon given out again. Only its holder's end lets it go.
bool SingleInstance::tryAcquire() {
    if (isHeld()) {
        return true;
    }
    switch (single_instance_system::takeLock(path_, &held_)) {
        case single_instance_system::LockTry::Taken:
            single_instance_system::writeLock(held_, holderText());
            return true;
        case single_instance_system::LockTry::HeldElsewhere:
            return false;
        case single_instance_system::LockTry::Impossible:
            break;
    }
    // A folder that cannot hold a lock must not keep the program from starting.
    return true;
}

void SingleInstance::release() {
    if (isHeld()) {
        listener_.stop();
        single_instance_system::dropLock(held_);
        held_ = single_instance_system::kNoLock;
    }
}

bool SingleInstance::isHeld() const {
    return held_ != single_instance_system::kNoLock;
}

QString SingleInstance::lockFilePath() const {
    return path_;
}

QString SingleInstance::serverName() const {
    return single_instance_system::serverName(QFileInfo(path_).absolutePath());
}

bool SingleInstance::listen(std::function<void()> onKnock, const KnockRules& rules) {
    const QString name = serverName();
    return isHeld() && !name.isEmpty() && listener_.listen(name, std::move(onKnock), rules);
}

bool SingleInstance::knock(int timeoutMs) const {
    const QString name = serverName();
    return !name.isEmpty() && knockAt(name, timeoutMs);
}

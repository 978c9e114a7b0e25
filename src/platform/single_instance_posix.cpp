// The single instance off Windows: the lock in the user's runtime folder, or in a folder of the
// user's own in the temp folder; the knock at a socket file beside it, whose callers' user the
// system tells.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/single_instance.h"
#include "platform/single_instance_p.h"
#include "platform/single_instance_posix.h"

QString whyNotPrivate(mode_t mode, uid_t owner, uid_t user) {
    if (S_ISLNK(mode)) {
        return QStringLiteral("it is a symbolic link");
    }
    if (!S_ISDIR(mode)) {
        return QStringLiteral("it is not a folder");
    }
    if (owner != user) {
        return QStringLiteral("it belongs to another user");
    }
    if ((mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("other users may write to it");
    }
    return {};
}

namespace {

// The temp folder the user's own folder is made in: TMPDIR's folder when TMPDIR names one by an
// absolute path, else /tmp; never a relative path, which would give every working folder a lock
// of its own. Qt's temp path is empty for a folder that is missing, and relative TMPDIR's
// folder in the working folder.
QString absoluteTempFolder() {
    const QString given = qEnvironmentVariable("TMPDIR");
    const QString temp = QDir::tempPath();
    const bool relative = !given.isEmpty() && QDir::isRelativePath(given);
    return relative || !QDir::isAbsolutePath(temp) ? QStringLiteral("/tmp") : temp;
}

// Empty when path is a folder of the user's alone; otherwise why not.
QString whyNotPrivate(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return qt_error_string(errno);
    }
    return ::whyNotPrivate(status.st_mode, status.st_uid, ::geteuid());
}

bool isFitRuntimeFolder(const QString& path) {
    return QDir::isAbsolutePath(path) && whyNotPrivate(path).isEmpty();
}

// The user's own folder in the temp folder, made when missing; named after the user, so that
// every start of the same user finds it. Empty, with the reason in why, when it is not the
// user's alone.
QString ownFolderInTemp(QString& why) {
    const QString own =
        QDir(absoluteTempFolder()).filePath(QStringLiteral("pelorin-%1").arg(::geteuid()));
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        const QString reason = qt_error_string(errno);
        why = QStringLiteral("cannot make %1: %2").arg(own, reason);
    } else if (const QString unsafe = whyNotPrivate(own); !unsafe.isEmpty()) {
        why = QStringLiteral("cannot use %1: %2").arg(own, unsafe);
    }
    return why.isEmpty() ? own : QString();
}

}  // namespace

namespace instance_system {

QString defaultFolder(QString* problem) {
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

// A socket file beside the lock, in the folder of the user's alone.
QString serverName(const QString& lockFolder) {
    return QDir(lockFolder).filePath(QStringLiteral("pelorin.socket"));
}

unsigned currentUser() {
    return ::getuid();
}

// The kernel tells the user of the process that connected; a socket whose user cannot be read
// is taken for another user's.
bool peerIsUser(qintptr descriptor, unsigned user) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           peer.uid == user;
}

// Off Windows any program may take the front when asked to.
void letRunningCopyComeForward() {}

}  // namespace instance_system

// Qt's own raise and activation are all the front there is.
void takeFront(QWidget& /*window*/) {}

// The single instance off Windows: the lock in the user's runtime folder, or in a folder of the
// user's own in the temp folder, held with flock; the knock at a socket file beside it, whose
// callers' user the system tells.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Whoever may write to a folder may rename what is in it, except where the sticky bit keeps
// each name to its owner; the folder's owner may do so even then.
QString whyNotSafeParent(mode_t mode, uid_t owner, uid_t user) {
    if (owner != user && owner != 0) {
        return QStringLiteral("it belongs to another user");
    }
    if ((mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0) {
        return QStringLiteral("other users may write to it and it is not sticky");
    }
    return {};
}

namespace {

int openLock(const QByteArray& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool lockNow(int fd) {
    int result = -1;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether the name still leads to the file the descriptor has open: a file whose name has gone
// to another is no lock, whoever holds it.
bool isAt(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool isPlainFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// A lock made under a umask that leaves its owner no write, as 0277, is made writable again:
// otherwise the next start could not tell a person who holds it.
void keepWritable(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
        static_cast<void>(::fchmod(fd, (status.st_mode & 07777) | S_IRUSR | S_IWUSR));
    }
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// A lock file the user cannot write to (another user's, or one left with mode 0400) is replaced
// with a fresh one under a second lock, on the folder itself: only its holder renames anything
// over the lock's name, so no two starts can each put a lock of their own there.
class Replacement {
  public:
    explicit Replacement(const QByteArray& folder)
        : folder_(folder), guard_(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Replacement() {
        if (guard_ >= 0) {
            ::close(guard_);
        }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Taken once another start's replacement has ended; HeldElsewhere when it does not end
    // within a while (that start then holds the lock, or will).
    single_instance_system::LockTry begin() {
        using single_instance_system::LockTry;
        for (int waited = 0; guard_ >= 0; waited += kPollMs) {
            if (lockNow(guard_)) {
                sweep();
                return LockTry::Taken;
            }
            if (errno != EWOULDBLOCK) {
                break;
            }
            if (waited >= kPatienceMs) {
                return LockTry::HeldElsewhere;
            }
            QThread::msleep(kPollMs);
        }
        return LockTry::Impossible;
    }

    // A new lock, held and writable, put at path in place of what was there; -1 when none can be.
    int putInPlace(const QByteArray& path) {
        QByteArray name = folder_ + "/pelorin.lock-XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        keepWritable(fd);
        if (!lockNow(fd) || ::rename(name.constData(), path.constData()) != 0 || !isAt(fd, path)) {
            ::unlink(name.constData());
            ::close(fd);
            return -1;
        }
        return fd;
    }

  private:
    static constexpr int kPollMs = 10;
    static constexpr int kPatienceMs = 2000;

    // What a start killed while replacing the lock left: no other start is replacing it now.
    void sweep() {
        DIR* listing = ::opendir(folder_.constData());
        if (listing == nullptr) {
            return;
        }
        static constexpr char kPrefix[] = "pelorin.lock-";
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strncmp(entry->d_name, kPrefix, sizeof kPrefix - 1) == 0 &&
                std::strlen(entry->d_name) == sizeof kPrefix - 1 + 6) {
                ::unlinkat(::dirfd(listing), entry->d_name, 0);
            }
        }
        ::closedir(listing);
    }

    QByteArray folder_;
    int guard_;
};

// How many times the lock is looked at again when its name went to another file meanwhile. That
// happens only when another start has just replaced it, and then holds what is there now.
constexpr int kTries = 8;

}  // namespace

single_instance_system::LockTry takeLockFile(const QByteArray& path, int* fd,
                                             const std::function<void(LockStep)>& between) {
    using single_instance_system::LockTry;
    const auto step = [&between](LockStep reached) {
        if (between) {
            between(reached);
        }
    };
    for (int tries = 0; tries < kTries; ++tries) {
        bool writable = true;
        int opened = openLock(path, O_RDWR | O_CREAT);
        if (opened < 0 && errno == EACCES) {
            // flock needs no write access: whether somebody holds the file tells, not its mode.
            writable = false;
            opened = openLock(path, O_RDONLY);
        }
        if (opened < 0) {
            if (errno != EACCES && errno != ELOOP) {
                return LockTry::Impossible;
            }
            // Another user's file this one cannot even read, or a link: no copy of this user's
            // can hold it. It is replaced once no other start is doing so; looked at again then.
            Replacement replacement(folderOf(path));
            if (const LockTry begun = replacement.begin(); begun != LockTry::Taken) {
                return begun;
            }
            const int again = openLock(path, O_RDONLY);
            if (again >= 0) {
                ::close(again);
                continue;
            }
            if (errno != EACCES && errno != ELOOP) {
                return LockTry::Impossible;
            }
            *fd = replacement.putInPlace(path);
            return *fd >= 0 ? LockTry::Taken : LockTry::Impossible;
        }
        step(LockStep::Opened);
        if (!lockNow(opened)) {
            const int error = errno;
            ::close(opened);
            return error == EWOULDBLOCK ? LockTry::HeldElsewhere : LockTry::Impossible;
        }
        step(LockStep::Locked);
        if (!isAt(opened, path)) {
            ::close(opened);
            continue;
        }
        if (!writable || !isPlainFile(opened)) {
            // Held, so nobody else can take it meanwhile; where no fresh one can be put in its
            // place it is held as it is, only not rewritten.
            Replacement replacement(folderOf(path));
            if (replacement.begin() == LockTry::Taken) {
                if (const int fresh = replacement.putInPlace(path); fresh >= 0) {
                    ::close(opened);
                    opened = fresh;
                }
            }
        }
        keepWritable(opened);
        *fd = opened;
        return LockTry::Taken;
    }
    return LockTry::HeldElsewhere;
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
    const QString temp = absoluteTempFolder();
    const QString own = QDir(temp).filePath(QStringLiteral("pelorin-%1").arg(::geteuid()));
    struct stat parent {};
    if (::stat(QFile::encodeName(temp).constData(), &parent) != 0) {
        const QString reason = qt_error_string(errno);
        why = QStringLiteral("cannot use %1: %2").arg(own, reason);
    } else if (const QString exposed = whyNotSafeParent(parent.st_mode, parent.st_uid, ::geteuid());
               !exposed.isEmpty()) {
        why = QStringLiteral("cannot use %1: the folder it is in, %2: %3").arg(own, temp, exposed);
    } else if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        const QString reason = qt_error_string(errno);
        why = QStringLiteral("cannot make %1: %2").arg(own, reason);
    } else if (const QString unsafe = whyNotPrivate(own); !unsafe.isEmpty()) {
        why = QStringLiteral("cannot use %1: %2").arg(own, unsafe);
    }
    return why.isEmpty() ? own : QString();
}

// The lock's text only tells a person who holds it: a failed write or cut changes nothing the lock
// guards.
bool cutLock(int fd, off_t size) {
    return ::ftruncate(fd, size) == 0;
}

}  // namespace

namespace single_instance_system {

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

// A socket file beside the lock, in the folder of the user's alone; none where its path does
// not fit in a socket's address less a byte more than its ending zero: 106 bytes at most, as
// the copies that listened through Qt's QLocalServer had it, so that they and this one agree on
// which folders have a knock.
QString serverName(const QString& lockFolder) {
    const QString name = QDir(lockFolder).filePath(QStringLiteral("pelorin.socket"));
    const bool fits =
        QFile::encodeName(name).size() + 2 <= qsizetype(sizeof(sockaddr_un::sun_path));
    return fits ? name : QString();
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

LockTry takeLock(const QString& path, qintptr* held) {
    int fd = -1;
    const LockTry result = takeLockFile(QFile::encodeName(path), &fd);
    if (result == LockTry::Taken) {
        *held = fd;
    }
    return result;
}

// The new text over the old, then the rest cut off: a reader never finds the lock empty.
void writeLock(qintptr held, const QByteArray& text) {
    const int fd = static_cast<int>(held);
    if (::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0) == text.size()) {
        static_cast<void>(cutLock(fd, text.size()));
    }
}

void dropLock(qintptr held) {
    const int fd = static_cast<int>(held);
    static_cast<void>(cutLock(fd, 0));
    ::close(fd);
}

}  // namespace single_instance_system

// Qt's own raise and activation are all the front there is.
void takeFront(QWidget& /*window*/) {}

// The window manager tells Qt of a minimised window, and Qt's own activation brings it back.
void uncoverWindow(QWidget& /*window*/) {}

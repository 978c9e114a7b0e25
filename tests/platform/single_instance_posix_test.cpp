// The single instance off Windows: other processes holding or naming the lock, the folders it
// may live in, and the socket file and its callers' users.
#include "platform/single_instance.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/single_instance_posix.h"
#include "platform/single_instance_support.h"
#include "support/case_name.h"

namespace {

// A user the tests play when they run as root.
constexpr uid_t kOtherUser = 65534;

bool isRoot() {
    return ::geteuid() == 0;
}

// A process of another program that keeps running until the test ends it.
class OtherProcess {
  public:
    OtherProcess() {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (!sleep.isEmpty()) {
            process_.start(sleep, {QStringLiteral("600")});
            process_.waitForStarted();
        }
    }
    ~OtherProcess() { end(); }

    bool isRunning() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    QString programName() const { return QFileInfo(process_.program()).fileName(); }
    void end() {
        if (isRunning()) {
            process_.kill();
            process_.waitForFinished();
        }
    }

  private:
    QProcess process_;
};

// A running copy in a process of its own: it holds the lock as Qt holds it (the file made, then
// its file locks taken) until the test kills it, as a crash would. What the lock says is for
// the test to write.
class LockHolder {
  public:
    explicit LockHolder(const QString& path) {
        const QByteArray file = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls until the kill.
            ::close(ready[0]);
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const char locked =
                fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
            static_cast<void>(::write(ready[1], &locked, 1));
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char locked = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &locked, 1) == 1 && locked != 0;
        ::close(ready[0]);
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return holds_; }
    qint64 pid() const { return pid_; }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

TEST_F(SingleInstanceTest, LockWhosePidNowBelongsToAnotherProgramIsTakenOver) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), QStringLiteral("pelorin"));
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
}

// The process the lock names runs, under the very name the lock gives, as another Pelorin of
// the user's may (one started with another runtime folder): but it does not hold this lock.
TEST_F(SingleInstanceTest, ALiveProcessOfTheNameTheLockGivesIsNotEnough) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), other.programName());
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(other.isRunning());
}

TEST_F(SingleInstanceTest, LockFromBeforeARebootIsTakenOver) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), other.programName(), "an earlier boot");
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
}

// A lock a running copy holds, whatever it says: the copy may have been open for days, and the
// text is only what a process wrote, while the file lock is the kernel's.
struct HeldLockCase {
    const char* name;
    void (*write)(const QString& path, qint64 holder);
};

void PrintTo(const HeldLockCase& c, std::ostream* out) {
    *out << c.name;
}

const HeldLockCase kHeldLockCases[] = {
    {"AsItsHolderFilledIt",
     [](const QString& path, qint64 holder) { writeLockFile(path, holder, thisProgramName()); }},
    {"OpenForThreeDays",
     [](const QString& path, qint64 holder) {
         writeLockFile(path, holder, thisProgramName());
         QFile lock(path);
         ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
         ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                      QFileDevice::FileModificationTime));
     }},
    // Read in the moment between making the lock and filling it.
    {"NotFilledYet", [](const QString&, qint64) {}},
    {"Garbage", [](const QString& path, qint64) { writeFile(path, "garbage\n"); }},
    {"AnotherHost",
     [](const QString& path, qint64 holder) {
         writeFile(path, lockText(holder, thisProgramName(), "another boot",
                                  QStringLiteral("elsewhere.example"), "another machine"));
     }},
    {"AnEndedProcess",
     [](const QString& path, qint64) {
         writeLockFile(path, kPidThatNeverExists, QStringLiteral("pelorin"));
     }},
};

class HeldLockTest : public SingleInstanceTest,
                     public ::testing::WithParamInterface<HeldLockCase> {};

INSTANTIATE_TEST_SUITE_P(Held, HeldLockTest, ::testing::ValuesIn(kHeldLockCases), CaseName());

TEST_P(HeldLockTest, IsNeverTakenOverWhateverItSaysUntilItsHolderIsKilled) {
    LockHolder holder(lockPath());
    ASSERT_TRUE(holder.holds());
    ASSERT_NO_FATAL_FAILURE(GetParam().write(lockPath(), holder.pid()));
    SingleInstance instance(folder());
    EXPECT_FALSE(instance.tryAcquire());
    EXPECT_FALSE(instance.isHeld());
    EXPECT_TRUE(QFileInfo::exists(lockPath()));

    holder.kill();
    EXPECT_TRUE(instance.tryAcquire()) << "the lock of a run that crashed is taken over";
}

ino_t inodeAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The process the lock's text names; 0 when it names none.
qint64 namedIn(const QString& path) {
    qint64 pid = 0;
    QString host;
    QString program;
    return QLockFile(path).getLockInfo(&pid, &host, &program) ? pid : 0;
}

// What a crash leaves is taken where it is: no start removes the lock's name, which another
// start may have made its own in the meantime.
struct InPlaceCase {
    const char* name;
    QByteArray (*text)();
};

void PrintTo(const InPlaceCase& c, std::ostream* out) {
    *out << c.name;
}

const InPlaceCase kInPlaceCases[] = {
    {"Empty", [] { return QByteArray(); }},
    {"ALineEnd", [] { return QByteArray("\n"); }},
    {"Garbage", [] { return QByteArray("garbage\n"); }},
    {"AnEndedProcess", [] { return lockText(kPidThatNeverExists, QStringLiteral("pelorin")); }},
    {"AnotherHost",
     [] {
         return lockText(kPidThatNeverExists, QStringLiteral("pelorin"), "another boot",
                         QStringLiteral("elsewhere.example"), "another machine");
     }},
};

class LeftLockInPlaceTest : public SingleInstanceTest,
                            public ::testing::WithParamInterface<InPlaceCase> {};

INSTANTIATE_TEST_SUITE_P(Left, LeftLockInPlaceTest, ::testing::ValuesIn(kInPlaceCases), CaseName());

TEST_P(LeftLockInPlaceTest, IsTakenWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), GetParam().text()));
    // A second name keeps the file's number from going to a new file if the lock is removed.
    const QString seen = QDir(folder()).filePath(QStringLiteral("seen"));
    ASSERT_EQ(
        ::link(QFile::encodeName(lockPath()).constData(), QFile::encodeName(seen).constData()), 0);
    const ino_t left = inodeAt(lockPath());
    SingleInstance instance(folder());
    ASSERT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.isHeld());
    EXPECT_EQ(inodeAt(lockPath()), left) << "the lock was removed or replaced";
    EXPECT_EQ(namedIn(lockPath()), QCoreApplication::applicationPid());
}

// Another start puts a lock of its own at the name, and holds it, between two steps of this
// one, as when two starts race over what a crash left: this one leaves it to that start.
struct StepCase {
    const char* name;
    LockStep step;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

const StepCase kStepCases[] = {
    {"AfterOpeningIt", LockStep::Opened},
    {"AfterLockingIt", LockStep::Locked},
};

class LockReplacedMidwayTest : public SingleInstanceTest,
                               public ::testing::WithParamInterface<StepCase> {};

INSTANTIATE_TEST_SUITE_P(Racing, LockReplacedMidwayTest, ::testing::ValuesIn(kStepCases),
                         CaseName());

TEST_P(LockReplacedMidwayTest, IsLeftToTheStartThatHoldsItNow) {
    ASSERT_NO_FATAL_FAILURE(writeLockFile(lockPath(), kPidThatNeverExists, QStringLiteral("x")));
    std::unique_ptr<LockHolder> other;
    ino_t theirs = 0;
    int fd = -1;
    const single_instance_system::LockTry result =
        takeLockFile(QFile::encodeName(lockPath()), &fd, [&](LockStep reached) {
            if (reached == GetParam().step && !other) {
                ASSERT_EQ(::unlink(QFile::encodeName(lockPath()).constData()), 0);
                other = std::make_unique<LockHolder>(lockPath());
                theirs = inodeAt(lockPath());
            }
        });
    if (result == single_instance_system::LockTry::Taken) {
        ::close(fd);
    }
    ASSERT_TRUE(other != nullptr && other->holds());
    EXPECT_EQ(result, single_instance_system::LockTry::HeldElsewhere);
    EXPECT_EQ(inodeAt(lockPath()), theirs) << "the other start's lock was removed or replaced";
    SingleInstance later(folder());
    EXPECT_FALSE(later.tryAcquire());
}

// Runs work on a thread of its own as user where the tests run as root, whom no file's mode
// stops; otherwise as the user running the tests. Linux keeps a user for each thread, and the
// raw call, unlike glibc's, changes this thread's alone.
template <class Work>
bool asTheUser(uid_t user, Work work) {
    bool result = false;
    std::thread thread([&result, &work, user] {
        if (isRoot() && ::syscall(SYS_setresuid, user, user, 0) != 0) {
            return;
        }
        result = work();
    });
    thread.join();
    return result;
}

// A lock the user cannot write to: left by a copy started with umask 0277, or by one run as
// root (after sudo -E). Whether somebody holds it tells, not whether it can be written to.
struct UnwritableCase {
    const char* name;
    mode_t mode;
    // The lock is root's, and the start another user's; otherwise both are the user's.
    bool roots;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.name;
}

const UnwritableCase kLeftUnwritableCases[] = {
    {"ReadOnly", 0400, false},
    {"WithNoPermissions", 0000, false},
    {"RootsReadableByAll", 0644, true},
    {"RootsAlone", 0600, true},
};

// Both kinds a running copy can hold that the user can read: whether it is held can be seen.
const UnwritableCase kHeldUnwritableCases[] = {
    {"ReadOnly", 0400, false},
    {"RootsReadableByAll", 0644, true},
};

class UnwritableLockTest : public SingleInstanceTest,
                           public ::testing::WithParamInterface<UnwritableCase> {
  protected:
    void SetUp() override {
        SingleInstanceTest::SetUp();
        if (GetParam().roots && !isRoot()) {
            GTEST_SKIP() << "needs root to leave a lock of root's; ReadOnly shows the same "
                            "without root";
        }
        if (isRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), kOtherUser, kOtherUser), 0);
        }
    }
    uid_t user() const { return isRoot() ? kOtherUser : ::geteuid(); }
    // The lock made unwritable for the user, as the case leaves it.
    void leave() {
        const QByteArray path = QFile::encodeName(lockPath());
        if (isRoot() && !GetParam().roots) {
            ASSERT_EQ(::chown(path.constData(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod(path.constData(), GetParam().mode), 0);
    }
    QStringList left() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                        QDir::NoDotAndDotDot);
    }
};

class LeftUnwritableLockTest : public UnwritableLockTest {};
class HeldUnwritableLockTest : public UnwritableLockTest {};

INSTANTIATE_TEST_SUITE_P(Left, LeftUnwritableLockTest, ::testing::ValuesIn(kLeftUnwritableCases),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Held, HeldUnwritableLockTest, ::testing::ValuesIn(kHeldUnwritableCases),
                         CaseName());

TEST_P(LeftUnwritableLockTest, IsTakenOverAndNamesItsNewHolder) {
    ASSERT_NO_FATAL_FAILURE(writeLockFile(lockPath(), kPidThatNeverExists, QStringLiteral("x")));
    ASSERT_NO_FATAL_FAILURE(leave());
    SingleInstance instance(folder());
    EXPECT_TRUE(asTheUser(user(), [&instance] { return instance.tryAcquire(); }));
    EXPECT_TRUE(instance.isHeld());
    EXPECT_EQ(namedIn(lockPath()), QCoreApplication::applicationPid());
    EXPECT_EQ(left().join(u' ').toStdString(), "pelorin.lock") << "nothing else left behind";
    SingleInstance later(folder());
    EXPECT_FALSE(asTheUser(user(), [&later] { return later.tryAcquire(); }));
}

TEST_P(HeldUnwritableLockTest, IsNeverTakenOverUntilItsHolderIsKilled) {
    LockHolder holder(lockPath());
    ASSERT_TRUE(holder.holds());
    ASSERT_NO_FATAL_FAILURE(writeLockFile(lockPath(), holder.pid(), thisProgramName()));
    ASSERT_NO_FATAL_FAILURE(leave());
    const ino_t held = inodeAt(lockPath());
    SingleInstance instance(folder());
    EXPECT_FALSE(asTheUser(user(), [&instance] { return instance.tryAcquire(); }));
    EXPECT_FALSE(instance.isHeld());
    EXPECT_EQ(inodeAt(lockPath()), held);

    holder.kill();
    EXPECT_TRUE(asTheUser(user(), [&instance] { return instance.tryAcquire(); }));
    EXPECT_TRUE(instance.isHeld());
}

// A folder whose path leaves no room for a socket's beside the lock (106 bytes at most, as Qt's
// QLocalServer had it, one short of what a socket's address holds): no copy listens there, and
// no start knocks, while the lock works as anywhere.
QString folderOfLength(const QString& base, qsizetype length) {
    QString folder = base;
    while (folder.size() < length) {
        folder += u'/' + QString(std::min<qsizetype>(length - folder.size() - 1, 40), u'd');
    }
    return QDir().mkpath(folder) ? folder : QString();
}

constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 2;
constexpr qsizetype kSocketName = sizeof "/pelorin.socket" - 1;

struct LongFolderCase {
    const char* name;
    qsizetype beyondTheLongest;
    bool listens;
};

void PrintTo(const LongFolderCase& c, std::ostream* out) {
    *out << c.name;
}

const LongFolderCase kLongFolderCases[] = {
    {"TheLongestThatFits", 0, true},
    {"OneLonger", 1, false},
    {"FarLonger", 60, false},
};

class LongFolderTest : public SingleInstanceTest,
                       public ::testing::WithParamInterface<LongFolderCase> {};

INSTANTIATE_TEST_SUITE_P(Socket, LongFolderTest, ::testing::ValuesIn(kLongFolderCases), CaseName());

TEST_P(LongFolderTest, ListensWhereASocketFitsAndHoldsTheLockAnyway) {
    const QString path =
        folderOfLength(folder(), kLongestSocketPath - kSocketName + GetParam().beyondTheLongest);
    ASSERT_FALSE(path.isEmpty());
    SingleInstance running(path);
    ASSERT_TRUE(running.tryAcquire());
    EXPECT_TRUE(running.isHeld());
    int knocks = 0;
    EXPECT_EQ(running.listen([&knocks] { ++knocks; }), GetParam().listens);
    EXPECT_EQ(running.serverName().isEmpty(), !GetParam().listens);
    SingleInstance later(path);
    EXPECT_FALSE(later.tryAcquire());
    EXPECT_EQ(whileRunning([&later] { return later.knock(1000); }), GetParam().listens);
    EXPECT_EQ(knocks, GetParam().listens ? 1 : 0);
}

// A Unix socket at the knock's address, by hand, for what Qt's sockets do not do.
class RawSocket {
  public:
    explicit RawSocket(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address_.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    ~RawSocket() { ::close(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connect() { return ::connect(fd_, address(), sizeof address_) == 0; }
    bool send(const char* text) { return ::send(fd_, text, std::strlen(text), MSG_NOSIGNAL) > 0; }
    // Says no more, but still hears what the other side says or whether it hangs up.
    void stopSending() { ::shutdown(fd_, SHUT_WR); }
    // True when the other side hangs up within timeoutMs, having sent nothing.
    bool hungUpOn(int timeoutMs) {
        pollfd watched{fd_, POLLIN, 0};
        char byte = 0;
        return ::poll(&watched, 1, timeoutMs) == 1 && ::recv(fd_, &byte, 1, 0) == 0;
    }

  private:
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&address_); }

    int fd_;
    sockaddr_un address_{AF_UNIX, {}};
};

// Only the user's own processes may knock: the socket is the user's alone.
TEST_F(SingleInstanceTest, OnlyTheUserCanReachTheSocket) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    ASSERT_TRUE(running.listen([] {}));
    const QFileInfo socket(running.serverName());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(QFileInfo(socket.absolutePath()).canonicalFilePath(),
              QFileInfo(folder()).canonicalFilePath())
        << "beside the lock, in the folder of the user's alone";
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    const QStringList left = QDir(folder()).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left.join(u' ').toStdString(), "pelorin.lock pelorin.socket")
        << "nothing else left in the folder";
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsReplaced) {
    {
        QFile left(QDir(folder()).filePath(QStringLiteral("pelorin.socket")));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    SingleInstance later(folder());
    EXPECT_TRUE(whileRunning([&later] { return later.knock(1000); }));
    EXPECT_EQ(knocks, 1);
}

// With the fault, the half line stays heard-so-far for good and the half-closed caller is never
// let go.
TEST_F(KnockListenerTest, HalfALineAndAHalfCloseIsHungUpOnAndForgotten) {
    ASSERT_TRUE(listen(patient()));  // only the hang-up itself can end this call
    RawSocket halfOpen(address());
    ASSERT_TRUE(halfOpen.connect());
    ASSERT_TRUE(answerUntil([this] { return callers() == 1; }, 5000));
    ASSERT_TRUE(halfOpen.send("pelorin: come"));
    halfOpen.stopSending();
    EXPECT_TRUE(whileRunning([&halfOpen] { return halfOpen.hungUpOn(5000); }));
    EXPECT_TRUE(answerUntil([this] { return callers() == 0; }, 5000)) << callers() << " left";
    EXPECT_EQ(knocks(), 0);
}

// The test's own process plays the other user: the listener is told to answer someone else.
TEST_F(KnockListenerTest, ACallerOfAnotherUserIsHungUpOn) {
    KnockRules rules = patient();
    rules.user = ::getuid() + 1;
    ASSERT_TRUE(listen(rules));
    Caller caller(address());
    ASSERT_TRUE(caller.connected());
    caller.say(kKnockLine);
    EXPECT_EQ(caller.heard(5000), "");
    EXPECT_TRUE(answerUntil([this] { return callers() == 0; }, 5000));
    EXPECT_EQ(knocks(), 0);
}

// Only system calls between fork and _exit: a knock as the child process's user. 0 when hung
// up on without an answer, 1 when answered, 2 when the socket could not be reached, 4 when
// kept waiting.
int knockAsChild(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return 2;
    }
    ::send(fd, kKnockLine, sizeof kKnockLine - 1, MSG_NOSIGNAL);
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, 5000) != 1) {
        return 4;
    }
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) > 0 ? 1 : 0;
}

TEST_F(KnockListenerTest, ACallerOfAnotherUserIsHungUpOnAsThatUser) {
    if (!isRoot()) {
        GTEST_SKIP() << "needs root to knock as another user; ACallerOfAnotherUserIsHungUpOn "
                        "shows the same check without root";
    }
    ASSERT_TRUE(listen());
    // Reachable by the other user at all, so that only the listener's own check is left.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(address()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(address());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            ::_exit(3);
        }
        ::_exit(knockAsChild(path.constData()));
    }
    int status = 0;
    answerUntil([child, &status] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: answered, 2: not reached, 3: could not become them, 4: kept waiting";
    EXPECT_EQ(knocks(), 0);
}

// The descriptors this process has open.
int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}

// A socket bound at path, as a copy leaves it: listening but never answering, or, closed, the
// file a crash leaves behind.
class BoundSocket {
  public:
    BoundSocket(const QString& path, bool listens) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 (!listens || ::listen(fd_, 4) == 0);
    }
    ~BoundSocket() { ::close(fd_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool bound() const { return bound_; }

  private:
    int fd_;
    bool bound_;
};

void leaveSocketFile(const QString& path) {
    ASSERT_TRUE(BoundSocket(path, false).bound());
}

void leavePlainFile(const QString& path) {
    writeFile(path, "");
}

// What a crash leaves at the socket's name, met by a start that knocks before the new copy
// listens (the system refuses it rather than finding no name): answered once it does.
struct LeftAtTheNameCase {
    const char* name;
    void (*leave)(const QString& path);
};

void PrintTo(const LeftAtTheNameCase& c, std::ostream* out) {
    *out << c.name;
}

const LeftAtTheNameCase kLeftAtTheNameCases[] = {
    {"ASocket", leaveSocketFile},
    {"APlainFile", leavePlainFile},
};

class LeftAtTheNameTest : public SingleInstanceTest,
                          public ::testing::WithParamInterface<LeftAtTheNameCase> {};

INSTANTIATE_TEST_SUITE_P(Crash, LeftAtTheNameTest, ::testing::ValuesIn(kLeftAtTheNameCases),
                         CaseName());

TEST_P(LeftAtTheNameTest, IsReplacedAndAKnockMadeMeanwhileAnswered) {
    ASSERT_NO_FATAL_FAILURE(GetParam().leave(address()));
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    SingleInstance later(folder());
    auto knocked = std::async(std::launch::async, [&later] { return later.knock(5000); });
    QThread::msleep(200);  // the knock meets what was left first
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    while (knocked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(knocked.get());
    EXPECT_EQ(knocks, 1);
}

// The socket is the user's alone whatever umask the program was started with, even one that
// leaves its owner no write (and so no knock).
struct UmaskCase {
    const char* name;
    mode_t umask;
};

void PrintTo(const UmaskCase& c, std::ostream* out) {
    *out << c.name;
}

const UmaskCase kUmaskCases[] = {
    {"OpenToAll", 0000},
    {"Usual", 0022},
    {"LeavingTheOwnerNoWrite", 0277},
};

class SocketModeTest : public SingleInstanceTest,
                       public ::testing::WithParamInterface<UmaskCase> {};

INSTANTIATE_TEST_SUITE_P(Umask, SocketModeTest, ::testing::ValuesIn(kUmaskCases), CaseName());

TEST_P(SocketModeTest, IsTheUsersAloneOnceListening) {
    const mode_t was = ::umask(GetParam().umask);
    KnockListener listener;
    const bool listening = listener.listen(address(), [] {});
    ::umask(was);
    ASSERT_TRUE(listening);
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(address()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// However a copy stops listening, the socket goes with it: nothing is left beside the lock.
struct StopCase {
    const char* name;
    void (*stop)(std::unique_ptr<SingleInstance>& running);
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

const StopCase kStopCases[] = {
    {"Released", [](std::unique_ptr<SingleInstance>& running) { running->release(); }},
    {"Ended", [](std::unique_ptr<SingleInstance>& running) { running.reset(); }},
};

class StoppedListeningTest : public SingleInstanceTest,
                             public ::testing::WithParamInterface<StopCase> {};

INSTANTIATE_TEST_SUITE_P(Stop, StoppedListeningTest, ::testing::ValuesIn(kStopCases), CaseName());

TEST_P(StoppedListeningTest, LeavesNoSocketBehind) {
    auto running = std::make_unique<SingleInstance>(folder());
    ASSERT_TRUE(running->tryAcquire());
    ASSERT_TRUE(running->listen([] {}));
    ASSERT_TRUE(QFileInfo::exists(address()));
    GetParam().stop(running);
    const QStringList left = QDir(folder()).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left.join(u' ').toStdString(), "pelorin.lock");
}

// However a caller ends, the listener closes its connection once done with it, and a caller
// gone before its answer does not take the program with it (SIGPIPE).
struct CallerEndCase {
    const char* name;
    const char* says;
    // The caller hangs up right after saying it, before the listener has taken the call.
    bool leaves;
    bool ofAnotherUser;
    int knocks;
};

void PrintTo(const CallerEndCase& c, std::ostream* out) {
    *out << c.name;
}

const CallerEndCase kCallerEndCases[] = {
    {"GoneWithoutAWord", "", true, false, 0},
    {"GoneAfterHalfALine", "pelorin: come", true, false, 0},
    {"GoneBeforeItsAnswer", kKnockLine, true, false, 1},
    {"AStranger", "open the exam\n", false, false, 0},
    {"AnotherUsers", kKnockLine, false, true, 0},
    {"Answered", kKnockLine, false, false, 1},
};

class CallerEndTest : public KnockListenerTest,
                      public ::testing::WithParamInterface<CallerEndCase> {};

INSTANTIATE_TEST_SUITE_P(Callers, CallerEndTest, ::testing::ValuesIn(kCallerEndCases), CaseName());

TEST_P(CallerEndTest, LeavesNoConnectionOpen) {
    KnockRules rules = patient();  // only the listener's own hang-up can close a call
    if (GetParam().ofAnotherUser) {
        rules.user = ::getuid() + 1;
    }
    ASSERT_TRUE(listen(rules));
    const int before = openDescriptors();
    auto caller = std::make_unique<RawSocket>(address());
    ASSERT_TRUE(caller->connect());
    if (*GetParam().says != '\0') {
        ASSERT_TRUE(caller->send(GetParam().says));
    }
    if (GetParam().leaves) {
        caller.reset();
    }
    // The listener takes calls in turn: once a later knock is through, it has taken this one.
    EXPECT_EQ(whileRunning([this] { return knockAt(address(), 5000); }), !GetParam().ofAnotherUser);
    const int callersOwn = caller ? 1 : 0;
    EXPECT_TRUE(answerUntil([&] { return openDescriptors() == before + callersOwn; }, 5000))
        << openDescriptors() - before - callersOwn << " kept open";
    EXPECT_EQ(callers(), 0);
    EXPECT_EQ(knocks(), GetParam().knocks + (GetParam().ofAnotherUser ? 0 : 1));
}

// Whatever a knock meets, it closes what it opened, including each try while nobody listens.
enum class Meets { Nothing, ASocketACrashLeft, ACopyThatNeverAnswers, TheListener };

struct KnockEndCase {
    const char* name;
    Meets meets;
    bool answered;
};

void PrintTo(const KnockEndCase& c, std::ostream* out) {
    *out << c.name;
}

const KnockEndCase kKnockEndCases[] = {
    {"NobodyListens", Meets::Nothing, false},
    {"ASocketACrashLeft", Meets::ASocketACrashLeft, false},
    {"ACopyThatNeverAnswers", Meets::ACopyThatNeverAnswers, false},
    {"Answered", Meets::TheListener, true},
};

class KnockEndTest : public KnockListenerTest,
                     public ::testing::WithParamInterface<KnockEndCase> {};

INSTANTIATE_TEST_SUITE_P(Knocks, KnockEndTest, ::testing::ValuesIn(kKnockEndCases), CaseName());

TEST_P(KnockEndTest, LeavesNothingOpen) {
    std::unique_ptr<BoundSocket> copy;
    if (GetParam().meets == Meets::ASocketACrashLeft) {
        ASSERT_NO_FATAL_FAILURE(leaveSocketFile(address()));
    } else if (GetParam().meets == Meets::ACopyThatNeverAnswers) {
        copy = std::make_unique<BoundSocket>(address(), true);
        ASSERT_TRUE(copy->bound());
    } else if (GetParam().meets == Meets::TheListener) {
        ASSERT_TRUE(listen());
    }
    const int before = openDescriptors();
    EXPECT_EQ(whileRunning([this] { return knockAt(address(), 300); }), GetParam().answered);
    // The listener's end of an answered call closes a moment after the answer.
    EXPECT_TRUE(answerUntil([before] { return openDescriptors() == before; }, 5000))
        << openDescriptors() - before << " kept open";
}

// The folder check on its own: what lstat says of a folder, and the user asking. No folder is
// made, so every owner can be tried without root.
struct FolderCheckCase {
    const char* name;
    mode_t mode;
    uid_t owner;
    uid_t user;
    // A part of the reason the folder is refused; nullptr when it is the user's alone.
    const char* problem;
};

void PrintTo(const FolderCheckCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr uid_t kUser = 1000;
constexpr uid_t kRoot = 0;

const FolderCheckCase kFolderCheckCases[] = {
    {"TheUsersAlone", S_IFDIR | 0700, kUser, kUser, nullptr},
    {"ReadableByAll", S_IFDIR | 0755, kUser, kUser, nullptr},
    {"RootsOwnForRoot", S_IFDIR | 0700, kRoot, kRoot, nullptr},
    {"GroupMayWrite", S_IFDIR | 0770, kUser, kUser, "other users may write to it"},
    {"GroupMayOnlyWrite", S_IFDIR | 0720, kUser, kUser, "other users may write to it"},
    {"OthersMayWrite", S_IFDIR | 0702, kUser, kUser, "other users may write to it"},
    {"OpenToAll", S_IFDIR | 0777, kUser, kUser, "other users may write to it"},
    {"SharedAsTmpIs", S_IFDIR | 01777, kUser, kUser, "other users may write to it"},
    {"StickyGroupMayWrite", S_IFDIR | 01770, kUser, kUser, "other users may write to it"},
    {"AnotherUsers", S_IFDIR | 0700, kUser + 1, kUser, "it belongs to another user"},
    {"RootsForAUser", S_IFDIR | 0700, kRoot, kUser, "it belongs to another user"},
    {"AUsersForRoot", S_IFDIR | 0700, kUser, kRoot, "it belongs to another user"},
    {"ALink", S_IFLNK | 0777, kUser, kUser, "it is a symbolic link"},
    {"AFile", S_IFREG | 0600, kUser, kUser, "it is not a folder"},
    {"ASocket", S_IFSOCK | 0700, kUser, kUser, "it is not a folder"},
};

class PrivateFolderCheckTest : public ::testing::TestWithParam<FolderCheckCase> {};

INSTANTIATE_TEST_SUITE_P(Folders, PrivateFolderCheckTest, ::testing::ValuesIn(kFolderCheckCases),
                         CaseName());

TEST_P(PrivateFolderCheckTest, RefusesAnyFolderAnotherUserCouldWriteTo) {
    const FolderCheckCase& c = GetParam();
    const QString why = whyNotPrivate(c.mode, c.owner, c.user);
    if (c.problem == nullptr) {
        EXPECT_EQ(why.toStdString(), "");
    } else {
        EXPECT_EQ(why.toStdString(), c.problem);
    }
}

// The check of the temp folder the folder of the user's own is made in, on its own.
const FolderCheckCase kParentCheckCases[] = {
    {"TheUsersAlone", S_IFDIR | 0700, kUser, kUser, nullptr},
    {"ReadableByAll", S_IFDIR | 0755, kUser, kUser, nullptr},
    {"RootsReadableByAll", S_IFDIR | 0755, kRoot, kUser, nullptr},
    {"SharedAsTmpIs", S_IFDIR | 01777, kRoot, kUser, nullptr},
    {"TheUsersSharedAndSticky", S_IFDIR | 01777, kUser, kUser, nullptr},
    {"OpenToAll", S_IFDIR | 0777, kUser, kUser, "other users may write to it and it is not sticky"},
    {"OpenToItsGroup", S_IFDIR | 0770, kUser, kUser,
     "other users may write to it and it is not sticky"},
    {"RootsOpenToAll", S_IFDIR | 0777, kRoot, kUser,
     "other users may write to it and it is not sticky"},
    // Its owner may rename whatever is in it, sticky or not.
    {"AnotherUsers", S_IFDIR | 0755, kUser + 1, kUser, "it belongs to another user"},
    {"AnotherUsersOpenToAll", S_IFDIR | 0777, kUser + 1, kUser, "it belongs to another user"},
    {"AnotherUsersSharedAndSticky", S_IFDIR | 01777, kUser + 1, kUser,
     "it belongs to another user"},
};

class SafeParentCheckTest : public ::testing::TestWithParam<FolderCheckCase> {};

INSTANTIATE_TEST_SUITE_P(TempFolders, SafeParentCheckTest, ::testing::ValuesIn(kParentCheckCases),
                         CaseName());

TEST_P(SafeParentCheckTest, RefusesATempFolderWhereAnotherUserCouldRenameTheUsersOwn) {
    const FolderCheckCase& c = GetParam();
    const QString why = whyNotSafeParent(c.mode, c.owner, c.user);
    EXPECT_EQ(why.toStdString(), c.problem == nullptr ? "" : c.problem);
}

TEST(SingleInstanceDefaultFolderTest, IsTheUsersRuntimeFolder) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = SingleInstance::defaultFolder();
    if (wasSet) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(runtime.path()).canonicalFilePath());
}

// Sets or unsets environment variables for one test and puts them back after it.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            if (saved->wasSet) {
                qputenv(saved->name, saved->value);
            } else {
                qunsetenv(saved->name);
            }
        }
    }
    void set(const char* name, const QByteArray& value) {
        save(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

  private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void save(const char* name) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    std::vector<Saved> saved_;
};

// Why folder is not the user's alone; empty when it is. Written apart from the program's check.
std::string whyNotPrivateFolder(const QString& folder) {
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0) {
        return "it is missing";
    }
    if (!S_ISDIR(status.st_mode)) {
        return "it is not a folder itself";
    }
    if (status.st_uid != ::geteuid()) {
        return "it is another user's";
    }
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? "others may write to it" : "";
}

// What another user leaves at path: as root, the thing is made theirs; otherwise it stays the
// test's own, which is as foreign to the fallback folder's checks where only the kind counts.
void handOver(const QString& path) {
    if (isRoot()) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    }
}

void makeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

void makeFolder(const QString& path, mode_t mode) {
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The temp folder as /tmp is: shared by every user, sticky; and no runtime folder, as after su
// or over ssh without logind.
class FallbackFolderTest : public ::testing::Test {
  public:
    QString shared() const { return shared_.path(); }
    QString inShared(const QString& name) const { return QDir(shared()).filePath(name); }
    // The folder of the user's own, which only this user's starts use.
    QString usersOwn() const { return inShared(QStringLiteral("pelorin-%1").arg(::geteuid())); }

  protected:
    void SetUp() override {
        ASSERT_TRUE(shared_.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(shared_.path()).constData(), 01777), 0);
        environment_.set("TMPDIR", QFile::encodeName(shared_.path()));
        environment_.unset("XDG_RUNTIME_DIR");
    }
    ScopedEnvironment& environment() { return environment_; }

  private:
    QTemporaryDir shared_;
    ScopedEnvironment environment_;
};

mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(FallbackFolderTest, IsMadeForTheUserAlone) {
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    EXPECT_EQ(folder, usersOwn()) << problem.toStdString();
    EXPECT_EQ(whyNotPrivateFolder(folder), "");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(SingleInstance::defaultFolder(), folder) << "every start finds the same folder";
}

// TMPDIR as a session may leave it: the folder of the user's own is always at an absolute
// path, the same from every working folder, so that no working folder has a lock of its own.
struct TempCase {
    const char* name;
    // TMPDIR's value, given the test's shared folder; nullptr to unset it.
    QByteArray (*tmpdir)(const FallbackFolderTest& test);
    // Whether the user's own folder is in the shared folder; otherwise in /tmp.
    bool inShared;
};

void PrintTo(const TempCase& c, std::ostream* out) {
    *out << c.name;
}

const TempCase kTempCases[] = {
    {"Absolute", [](const FallbackFolderTest& test) { return QFile::encodeName(test.shared()); },
     true},
    {"Unset", nullptr, false},
    {"Empty", [](const FallbackFolderTest&) { return QByteArray(); }, false},
    // A folder of that name in the working folder.
    {"Relative", [](const FallbackFolderTest&) { return QByteArray("tmp"); }, false},
    {"RelativeToAMissingFolder", [](const FallbackFolderTest&) { return QByteArray("gone"); },
     false},
    {"AbsoluteButMissing",
     [](const FallbackFolderTest& test) {
         return QFile::encodeName(test.inShared(QStringLiteral("gone")));
     },
     false},
};

class TempFolderTest : public FallbackFolderTest, public ::testing::WithParamInterface<TempCase> {
  public:
    const FallbackFolderTest& self() const { return *this; }
};

INSTANTIATE_TEST_SUITE_P(Tmpdir, TempFolderTest, ::testing::ValuesIn(kTempCases), CaseName());

TEST_P(TempFolderTest, GivesAnAbsoluteFolderOfTheUsersOwn) {
    if (GetParam().tmpdir == nullptr) {
        environment().unset("TMPDIR");
    } else {
        environment().set("TMPDIR", GetParam().tmpdir(self()));
    }
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    ASSERT_TRUE(QDir(working.path()).mkdir(QStringLiteral("tmp")));
    const QString wasWorkingIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    const QString inTmp = QStringLiteral("/tmp/pelorin-%1").arg(::geteuid());
    const bool hadInTmp = QFileInfo(inTmp).isDir();
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    ASSERT_TRUE(QDir::setCurrent(wasWorkingIn));

    const QString expected = GetParam().inShared ? usersOwn() : inTmp;
    if (folder.isEmpty()) {  // a /tmp/pelorin-<uid> another user made stays refused
        EXPECT_FALSE(GetParam().inShared) << problem.toStdString();
        EXPECT_TRUE(problem.contains(expected)) << problem.toStdString();
    } else {
        EXPECT_EQ(folder, expected) << problem.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(
        QDir(working.path()).filePath(QStringLiteral("pelorin-%1").arg(::geteuid()))));
    EXPECT_FALSE(QFileInfo::exists(
        QDir(working.path()).filePath(QStringLiteral("tmp/pelorin-%1").arg(::geteuid()))));
    if (!GetParam().inShared && !hadInTmp) {
        QDir().rmdir(inTmp);  // made by this test alone, and empty
    }
}

// What another user has put into the shared temp folder before the user's first start.
struct PlantedCase {
    const char* name;
    void (*plant)(const FallbackFolderTest& test);
    // A part of the reason given when the folder cannot be used; nullptr when it can.
    const char* problem;
    bool needsRoot;
};

class PlantedInTheTempFolderTest : public FallbackFolderTest,
                                   public ::testing::WithParamInterface<PlantedCase> {
  public:
    // Lets the cases reach the names of the fixture.
    const FallbackFolderTest& self() const { return *this; }
};

// Everything at a name that is the same for every user: a lock, a socket, and a file where
// Qt's own runtime folder would be, which once sent the lock to the temp folder itself.
void plantSharedNames(const FallbackFolderTest& test) {
    const QString qtRuntime = QStringLiteral("runtime-") + ::getpwuid(::geteuid())->pw_name;
    for (const QString& name :
         {QStringLiteral("pelorin.lock"), QStringLiteral("pelorin.socket"), qtRuntime}) {
        makeFile(test.inShared(name));
        handOver(test.inShared(name));
    }
}

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

const PlantedCase kPlantedCases[] = {
    {"Nothing", [](const FallbackFolderTest&) {}, nullptr, false},
    {"EverySharedName", plantSharedNames, nullptr, false},
    {"TheUsersOwnFolderOfAnEarlierRun",
     [](const FallbackFolderTest& test) { makeFolder(test.usersOwn(), 0755); }, nullptr, false},
    {"ALinkToAFolderAtTheUsersName",
     [](const FallbackFolderTest& test) {
         makeFolder(test.inShared(QStringLiteral("elsewhere")), 0700);
         ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(test.usersOwn()).constData()), 0);
         handOver(test.usersOwn());
     },
     "it is a symbolic link", false},
    {"AFileAtTheUsersName",
     [](const FallbackFolderTest& test) {
         makeFile(test.usersOwn());
         handOver(test.usersOwn());
     },
     "it is not a folder", false},
    {"AFolderOpenToAllAtTheUsersName",
     [](const FallbackFolderTest& test) { makeFolder(test.usersOwn(), 0777); },
     "other users may write to it", false},
    {"AFolderOpenToItsGroupAtTheUsersName",
     [](const FallbackFolderTest& test) { makeFolder(test.usersOwn(), 0770); },
     "other users may write to it", false},
    {"AnotherUsersFolderAtTheUsersName",
     [](const FallbackFolderTest& test) {
         makeFolder(test.usersOwn(), 0700);
         handOver(test.usersOwn());
     },
     "it belongs to another user", true},
};

INSTANTIATE_TEST_SUITE_P(Planted, PlantedInTheTempFolderTest, ::testing::ValuesIn(kPlantedCases),
                         CaseName());

// Never a name another user could have made: either a folder of the user's alone, where this
// start takes the lock, or no folder and a reason that names it; what was planted is left alone.
TEST_P(PlantedInTheTempFolderTest, NeverSendsTheLockWhereAnotherUserCouldHaveIt) {
    if (GetParam().needsRoot && !isRoot()) {
        GTEST_SKIP() << "needs root to make a folder of another user; "
                        "Folders/PrivateFolderCheckTest shows the same check without root";
    }
    ASSERT_NO_FATAL_FAILURE(GetParam().plant(self()));
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    if (GetParam().problem == nullptr) {
        ASSERT_EQ(whyNotPrivateFolder(folder), "") << folder.toStdString();
        EXPECT_NE(folder, shared());
        SingleInstance instance(folder);
        EXPECT_TRUE(instance.tryAcquire());
        EXPECT_TRUE(instance.isHeld()) << "a start that holds no lock would let others start";
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
        EXPECT_EQ(folder, QString());
        EXPECT_TRUE(problem.contains(usersOwn())) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(GetParam().problem))) << problem.toStdString();
        EXPECT_TRUE(QFileInfo(usersOwn()).isSymLink() || QFileInfo::exists(usersOwn()));
    }
}

// A runtime folder the session names but that does not fit: the folder of the user's own is
// used instead.
struct RuntimeCase {
    const char* name;
    // Prepares the folder and gives the value XDG_RUNTIME_DIR is to have.
    QByteArray (*prepare)(const FallbackFolderTest& test);
    bool needsRoot;
};

class UnfitRuntimeFolderTest : public FallbackFolderTest,
                               public ::testing::WithParamInterface<RuntimeCase> {
  public:
    const FallbackFolderTest& self() const { return *this; }
};

QByteArray preparedFolder(const FallbackFolderTest& test, mode_t mode) {
    const QString folder = test.inShared(QStringLiteral("session"));
    makeFolder(folder, mode);
    return QFile::encodeName(folder);
}

void PrintTo(const RuntimeCase& c, std::ostream* out) {
    *out << c.name;
}

const RuntimeCase kRuntimeCases[] = {
    {"Empty", [](const FallbackFolderTest&) { return QByteArray(); }, false},
    {"Relative", [](const FallbackFolderTest&) { return QByteArray("run/user"); }, false},
    {"Missing",
     [](const FallbackFolderTest& test) {
         return QFile::encodeName(test.inShared(QStringLiteral("gone")));
     },
     false},
    {"AFile",
     [](const FallbackFolderTest& test) {
         makeFile(test.inShared(QStringLiteral("session")));
         return QFile::encodeName(test.inShared(QStringLiteral("session")));
     },
     false},
    {"OpenToAll", [](const FallbackFolderTest& test) { return preparedFolder(test, 0777); }, false},
    {"OpenToItsGroup", [](const FallbackFolderTest& test) { return preparedFolder(test, 0770); },
     false},
    {"ALink",
     [](const FallbackFolderTest& test) {
         const QByteArray target = preparedFolder(test, 0700);
         const QByteArray link = QFile::encodeName(test.inShared(QStringLiteral("link")));
         static_cast<void>(::symlink(target.constData(), link.constData()));
         return link;
     },
     false},
    {"AnotherUsers",
     [](const FallbackFolderTest& test) {
         const QByteArray folder = preparedFolder(test, 0700);
         handOver(QFile::decodeName(folder));
         return folder;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Runtime, UnfitRuntimeFolderTest, ::testing::ValuesIn(kRuntimeCases),
                         CaseName());

// Run from a working folder in which a relative runtime folder names a folder of the user's
// alone, so that only its being relative refuses it.
TEST_P(UnfitRuntimeFolderTest, GivesWayToTheUsersOwnFolder) {
    if (GetParam().needsRoot && !isRoot()) {
        GTEST_SKIP() << "needs root to make a folder of another user; "
                        "Folders/PrivateFolderCheckTest shows the same check without root";
    }
    environment().set("XDG_RUNTIME_DIR", GetParam().prepare(self()));
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    ASSERT_TRUE(QDir(working.path()).mkpath(QStringLiteral("run/user")));
    ASSERT_EQ(whyNotPrivateFolder(QDir(working.path()).filePath(QStringLiteral("run/user"))), "");
    const QString wasWorkingIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    ASSERT_TRUE(QDir::setCurrent(wasWorkingIn));
    EXPECT_EQ(folder, usersOwn()) << problem.toStdString();
    EXPECT_EQ(whyNotPrivateFolder(usersOwn()), "");
}

// The temp folder as TMPDIR may name it, shared in a way that lets another user rename the
// folder of the user's own away (and put one of theirs in its place): not used at all.
struct SharedCase {
    const char* name;
    mode_t mode;
    bool othersFolder;
    // A part of the reason given when it cannot be used; nullptr when it can.
    const char* problem;
};

void PrintTo(const SharedCase& c, std::ostream* out) {
    *out << c.name;
}

const SharedCase kSharedCases[] = {
    {"StickyAsTmpIs", 01777, false, nullptr},
    {"OpenToAllNotSticky", 0777, false, "other users may write to it and it is not sticky"},
    {"OpenToItsGroupNotSticky", 0770, false, "other users may write to it and it is not sticky"},
    {"AnotherUsersOpenToAllNotSticky", 0777, true, "it belongs to another user"},
};

class SharedTempFolderTest : public FallbackFolderTest,
                             public ::testing::WithParamInterface<SharedCase> {};

INSTANTIATE_TEST_SUITE_P(Shared, SharedTempFolderTest, ::testing::ValuesIn(kSharedCases),
                         CaseName());

TEST_P(SharedTempFolderTest, IsUsedOnlyWhereNobodyElseCanRenameTheUsersOwn) {
    if (GetParam().othersFolder && !isRoot()) {
        GTEST_SKIP() << "needs root to make a folder of another user; "
                        "TempFolders/SafeParentCheckTest shows the same check without root";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(shared()).constData(), GetParam().mode), 0);
    if (GetParam().othersFolder) {
        ASSERT_EQ(::chown(QFile::encodeName(shared()).constData(), kOtherUser, kOtherUser), 0);
    }
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    if (GetParam().problem == nullptr) {
        EXPECT_EQ(folder, usersOwn()) << problem.toStdString();
    } else {
        EXPECT_EQ(folder, QString());
        EXPECT_TRUE(problem.contains(shared())) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(GetParam().problem))) << problem.toStdString();
        EXPECT_FALSE(QFileInfo::exists(usersOwn())) << "nothing is made there";
    }
}

}  // namespace

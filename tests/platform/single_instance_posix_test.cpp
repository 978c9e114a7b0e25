// The single instance off Windows: other processes holding or naming the lock, the folders it
// may live in, and the socket file and its callers' users.
#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// A user the tests play when they run as root.
constexpr uid_t kOtherUser = 65534;

bool isRoot() {
    return ::geteuid() == 0;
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

TEST_P(UnfitRuntimeFolderTest, GivesWayToTheUsersOwnFolder) {
    if (GetParam().needsRoot && !isRoot()) {
        GTEST_SKIP() << "needs root to make a folder of another user; "
                        "Folders/PrivateFolderCheckTest shows the same check without root";
    }
    environment().set("XDG_RUNTIME_DIR", GetParam().prepare(self()));
    QString problem;
    EXPECT_EQ(SingleInstance::defaultFolder(&problem), usersOwn()) << problem.toStdString();
    EXPECT_EQ(whyNotPrivateFolder(usersOwn()), "");
}

}  // namespace

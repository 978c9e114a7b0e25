#include "platform/single_instance.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

// No Linux or Windows process ever has this id: it is above Linux's highest pid and odd.
constexpr qint64 kPidThatNeverExists = 2147483647;

// A lock file as another instance leaves it: pid, program name, host name, machine id, boot id.
void writeLockFile(const QString& path, qint64 pid, const QString& programName,
                   const QByteArray& bootId = QSysInfo::bootUniqueId()) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(pid) + '\n' + programName.toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
               bootId + '\n');
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString folder() const { return folder_.path(); }
    QString lockPath() const { return QDir(folder()).filePath(QStringLiteral("pelorin.lock")); }

  private:
    QTemporaryDir folder_;
};

TEST_F(SingleInstanceTest, FirstStartTakesTheLockInTheGivenFolder) {
    SingleInstance instance(folder());
    EXPECT_EQ(instance.lockFilePath(), lockPath());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.isHeld());
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    EXPECT_TRUE(instance.tryAcquire()) << "asking again keeps the lock";
}

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedWhileTheFirstHoldsTheLock) {
    SingleInstance first(folder());
    SingleInstance second(folder());
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(first.isHeld());
}

TEST_F(SingleInstanceTest, NextInstanceStartsAfterRelease) {
    SingleInstance first(folder());
    SingleInstance second(folder());
    ASSERT_TRUE(first.tryAcquire());
    first.release();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_FALSE(first.tryAcquire());
}

TEST_F(SingleInstanceTest, EndingTheFirstInstanceReleasesTheLock) {
    auto first = std::make_unique<SingleInstance>(folder());
    ASSERT_TRUE(first->tryAcquire());
    first.reset();
    SingleInstance second(folder());
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(SingleInstanceTest, LockOfEndedProcessIsTakenOver) {
    writeLockFile(lockPath(), kPidThatNeverExists, QStringLiteral("pelorin"));
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.isHeld());
}

// A killed run's lock that names this very process, as Windows soon gives a process number out
// again: no live copy holds it.
TEST_F(SingleInstanceTest, LockNamingThisVeryProcessIsTakenOver) {
    writeLockFile(lockPath(), QCoreApplication::applicationPid(),
                  QCoreApplication::applicationName());
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.isHeld());
}

// The other program of these tests is Unix's sleep.
#ifndef Q_OS_WIN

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

// Age must not count: the other instance may have been open for days.
TEST_F(SingleInstanceTest, LongRunningInstanceIsNeverTakenOver) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), other.programName());
    QFile lock(lockPath());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
    lock.close();

    SingleInstance instance(folder());
    EXPECT_FALSE(instance.tryAcquire());
}

TEST_F(SingleInstanceTest, LockOfAnotherRunningInstanceRefusesUntilItEnds) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), other.programName());
    SingleInstance instance(folder());
    EXPECT_FALSE(instance.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(lockPath()));

    other.end();
    EXPECT_TRUE(instance.tryAcquire()) << "the lock of a run that crashed is taken over";
}

TEST_F(SingleInstanceTest, LockFromBeforeARebootIsTakenOver) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), other.programName(), "an earlier boot");
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
}

TEST_F(SingleInstanceTest, LockWhosePidNowBelongsToAnotherProgramIsTakenOver) {
    OtherProcess other;
    ASSERT_TRUE(other.isRunning()) << "needs the sleep program";
    writeLockFile(lockPath(), other.pid(), QStringLiteral("pelorin"));
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
}

#endif

TEST_F(SingleInstanceTest, MissingFolderIsCreated) {
    const QString nested = QDir(folder()).filePath(QStringLiteral("run/user"));
    SingleInstance instance(nested);
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(QDir(nested).filePath(QStringLiteral("pelorin.lock"))));
}

TEST_F(SingleInstanceTest, FolderThatCannotHoldALockDoesNotStopTheProgram) {
    QFile blocker(QDir(folder()).filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SingleInstance instance(blocker.fileName());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_FALSE(instance.isHeld());
}

// Runs work on a thread of its own, the way another process would, while this thread goes on
// answering as the running copy's event loop does.
template <class Work>
auto whileRunning(Work work) {
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QApplication::processEvents();
    }
    return result.get();
}

// A knock of a later start, as its own process would make it.
bool knockWhileRunning(const SingleInstance& later, int timeoutMs = 1000) {
    return whileRunning([&later, timeoutMs] { return later.knock(timeoutMs); });
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningCopyToComeForward) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    SingleInstance later(folder());
    ASSERT_FALSE(later.tryAcquire());
    EXPECT_TRUE(knockWhileRunning(later));
    EXPECT_EQ(knocks, 1);
    EXPECT_TRUE(knockWhileRunning(later));
    EXPECT_EQ(knocks, 2);
}

TEST_F(SingleInstanceTest, NobodyListeningGivesNoAnswer) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    SingleInstance later(folder());
    EXPECT_FALSE(later.knock());
}

// Unix sockets, folders' owners and modes, and the start-up of the program built for Linux.
#ifndef Q_OS_WIN

// A Unix socket at the knock's address, by hand, for the callers a test plays.
class RawSocket {
  public:
    explicit RawSocket(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address_.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    ~RawSocket() { ::close(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool listen() {
        ::unlink(address_.sun_path);
        return ::bind(fd_, address(), sizeof address_) == 0 && ::listen(fd_, 4) == 0;
    }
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
    // What the other side says until it hangs up, or until timeoutMs have passed.
    std::string heard(int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        std::string text;
        char buffer[64];
        for (pollfd watched{fd_, POLLIN, 0};
             ::poll(&watched, 1, static_cast<int>(deadline.remainingTime())) == 1;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
    // True while the other side has neither said anything nor hung up.
    bool stillConnected() {
        pollfd watched{fd_, POLLIN, 0};
        return ::poll(&watched, 1, 0) == 0;
    }
    // As a running copy: takes one caller, reads its line and says answer to it.
    void answerOneCaller(const std::string& answer) {
        const int caller = ::accept(fd_, nullptr, nullptr);
        char line[64];
        for (std::string heard; heard.find('\n') == std::string::npos;) {
            const ssize_t got = ::recv(caller, line, sizeof line, 0);
            if (got <= 0) {
                break;
            }
            heard.append(line, static_cast<std::size_t>(got));
        }
        ::send(caller, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(caller);
    }

  private:
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&address_); }

    int fd_;
    sockaddr_un address_{AF_UNIX, {}};
};

// A copy that hangs takes the knock into its queue but never answers: the later start gives up.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerIsLeftAlone) {
    SingleInstance later(folder());
    RawSocket hanging(later.serverName());
    ASSERT_TRUE(hanging.listen());
    EXPECT_FALSE(later.knock(300));
}

TEST_F(SingleInstanceTest, AnythingButAKnockIsIgnored) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    RawSocket stranger(running.serverName());
    ASSERT_TRUE(stranger.connect());
    ASSERT_TRUE(stranger.send("open the exam\n"));
    EXPECT_TRUE(whileRunning([&stranger] { return stranger.hungUpOn(1000); }))
        << "the running copy hangs up on a stranger without a word";
    EXPECT_EQ(knocks, 0);
}

// Only the user's own processes may knock: the socket is the user's alone.
TEST_F(SingleInstanceTest, OnlyTheUserCanReachTheSocket) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    ASSERT_TRUE(running.listen([] {}));
    const QFileInfo socket(running.serverName());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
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
    EXPECT_TRUE(knockWhileRunning(SingleInstance(folder())));
    EXPECT_EQ(knocks, 1);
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

// Why folder is not the user's alone; empty when it is.
std::string whyNotPrivate(const QString& folder) {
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

// A user the tests play when they run as root.
constexpr uid_t kOtherUser = 65534;

bool isRoot() {
    return ::geteuid() == 0;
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
    EXPECT_EQ(whyNotPrivate(folder), "");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(SingleInstance::defaultFolder(), folder) << "every start finds the same folder";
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
        GTEST_SKIP() << "needs root to make a folder of another user; the link, file and "
                        "open-folder cases show the same check without root";
    }
    ASSERT_NO_FATAL_FAILURE(GetParam().plant(self()));
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    if (GetParam().problem == nullptr) {
        ASSERT_EQ(whyNotPrivate(folder), "") << folder.toStdString();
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
        GTEST_SKIP() << "needs root to make a folder of another user; OpenToAll and ALink show "
                        "the same check without root";
    }
    environment().set("XDG_RUNTIME_DIR", GetParam().prepare(self()));
    QString problem;
    EXPECT_EQ(SingleInstance::defaultFolder(&problem), usersOwn()) << problem.toStdString();
    EXPECT_EQ(whyNotPrivate(usersOwn()), "");
}

// Waits, answering events as the running copy's loop does, until done or timeoutMs are over.
bool answerUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// The listener on its own, with rules a test picks.
class KnockListenerTest : public SingleInstanceTest {
  protected:
    QString address() const { return QDir(folder()).filePath(QStringLiteral("knock.socket")); }
    bool listen(const KnockRules& rules = {}) {
        return listener_.listen(
            address(), [this] { ++knocks_; }, rules);
    }
    // Rules under which no caller runs out of time while a test looks at something else.
    static KnockRules patient() {
        KnockRules rules;
        rules.patienceMs = 600000;
        return rules;
    }
    int knocks() const { return knocks_; }
    int callers() const { return listener_.callerCount(); }

  private:
    int knocks_ = 0;
    KnockListener listener_;
};

TEST_F(KnockListenerTest, ACallerThatSaysNothingIsHungUpOnWhenItsSecondIsUp) {
    ASSERT_TRUE(listen());
    RawSocket silent(address());
    ASSERT_TRUE(silent.connect());
    EXPECT_TRUE(whileRunning([&silent] { return silent.hungUpOn(5000); }));
    EXPECT_EQ(callers(), 0);
    EXPECT_EQ(knocks(), 0);
}

// The second is for the whole line: a knock that comes in two parts is still a knock.
TEST_F(KnockListenerTest, AKnockInTwoPartsWithinItsSecondIsAnswered) {
    ASSERT_TRUE(listen());
    RawSocket caller(address());
    ASSERT_TRUE(caller.connect());
    const std::string heard = whileRunning([&caller] {
        caller.send("pelorin: come ");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        caller.send("forward\n");
        return caller.heard(5000);
    });
    EXPECT_EQ(heard, kKnockAnswer);
    EXPECT_EQ(knocks(), 1);
}

TEST_F(KnockListenerTest, CallersBeyondTheHandfulAreHungUpOnAtOnce) {
    KnockRules rules = patient();
    rules.mostCallers = 3;
    ASSERT_TRUE(listen(rules));
    std::vector<std::unique_ptr<RawSocket> > silent;
    for (int i = 0; i < rules.mostCallers; ++i) {
        silent.push_back(std::make_unique<RawSocket>(address()));
        ASSERT_TRUE(silent.back()->connect());
    }
    ASSERT_TRUE(answerUntil([this, &rules] { return callers() == rules.mostCallers; }, 5000));
    RawSocket extra(address());
    ASSERT_TRUE(extra.connect());
    EXPECT_TRUE(whileRunning([&extra] { return extra.hungUpOn(5000); }));
    for (const auto& caller : silent) {
        EXPECT_TRUE(caller->stillConnected()) << "the callers already there are kept";
    }
    EXPECT_EQ(callers(), rules.mostCallers);

    // A place that frees is taken again.
    silent.front().reset();
    EXPECT_TRUE(answerUntil([this, &rules] { return callers() < rules.mostCallers; }, 5000));
    EXPECT_TRUE(whileRunning([this] { return knockAt(address(), 5000); }));
    EXPECT_EQ(knocks(), 1);
}

// With the fault, the half line stays heard-so-far for good and the hang-up wakes the listener
// again and again.
TEST_F(KnockListenerTest, HalfALineAndAHangUpIsHungUpOnAndForgotten) {
    ASSERT_TRUE(listen(patient()));  // only the hang-up itself can end these calls
    RawSocket halfOpen(address());
    auto gone = std::make_unique<RawSocket>(address());
    ASSERT_TRUE(halfOpen.connect());
    ASSERT_TRUE(gone->connect());
    ASSERT_TRUE(answerUntil([this] { return callers() == 2; }, 5000));
    ASSERT_TRUE(halfOpen.send("pelorin: come"));
    ASSERT_TRUE(gone->send("pelorin: come"));
    halfOpen.stopSending();
    gone.reset();
    EXPECT_TRUE(whileRunning([&halfOpen] { return halfOpen.hungUpOn(5000); }));
    EXPECT_TRUE(answerUntil([this] { return callers() == 0; }, 5000)) << callers() << " left";
    EXPECT_EQ(knocks(), 0);
}

// The test's own process plays the other user: the listener is told to answer someone else.
TEST_F(KnockListenerTest, ACallerOfAnotherUserIsHungUpOn) {
    KnockRules rules = patient();
    rules.user = ::getuid() + 1;
    ASSERT_TRUE(listen(rules));
    RawSocket caller(address());
    ASSERT_TRUE(caller.connect());
    caller.send(kKnockLine);
    EXPECT_EQ(whileRunning([&caller] { return caller.heard(5000); }), "");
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

// A running copy that says something else of the same length is not this program.
struct AnswerCase {
    const char* name;
    const char* answer;
    bool isAnswer;
};

class KnockAnswerTest : public SingleInstanceTest,
                        public ::testing::WithParamInterface<AnswerCase> {};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

const AnswerCase kAnswerCases[] = {
    {"TheAnswer", kKnockAnswer, true},
    {"SameLengthOtherText", "pelorin: HERE\n", false},
    {"SameLengthNoLineEnd", "pelorin: here!", false},
    {"APartThenAHangUp", "pelorin: he", false},
    {"Nothing", "", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, KnockAnswerTest, ::testing::ValuesIn(kAnswerCases), CaseName());

TEST_P(KnockAnswerTest, OnlyTheAnswerIsAnAnswer) {
    const QString address = QDir(folder()).filePath(QStringLiteral("knock.socket"));
    RawSocket running(address);
    ASSERT_TRUE(running.listen());
    std::thread answering([&running] { running.answerOneCaller(GetParam().answer); });
    EXPECT_EQ(knockAt(address, 5000), GetParam().isAnswer);
    answering.join();
}

#endif

}  // namespace

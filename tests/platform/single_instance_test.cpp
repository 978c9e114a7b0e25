#include "platform/single_instance.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <future>
#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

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

TEST_F(SingleInstanceTest, LockOfEndedProcessIsTakenOver) {
    writeLockFile(lockPath(), kPidThatNeverExists, QStringLiteral("pelorin"));
    SingleInstance instance(folder());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.isHeld());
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

// Runs a knock of a later start on a thread of its own, the way a second process would, while
// this thread goes on answering as the running copy's event loop does.
bool knockWhileRunning(const SingleInstance& later, int timeoutMs = 1000) {
    std::future<bool> answered =
        std::async(std::launch::async, [&later, timeoutMs] { return later.knock(timeoutMs); });
    while (answered.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QApplication::processEvents();
    }
    return answered.get();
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
    std::future<bool> hungUp =
        std::async(std::launch::async, [&stranger] { return stranger.hungUpOn(1000); });
    while (hungUp.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(hungUp.get()) << "the running copy hangs up on a stranger without a word";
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

}  // namespace

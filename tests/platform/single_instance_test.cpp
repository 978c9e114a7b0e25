// The single instance and its knock as every system has them; what only one system has is in
// single_instance_posix_test.cpp and single_instance_windows_test.cpp.
#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/single_instance_support.h"
#include "support/case_name.h"

namespace {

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
    EXPECT_TRUE(QFileInfo::exists(lockPath())) << "a held lock is never removed";
}

// The lock file stays, so that no start ever has to remove a name another may have just taken;
// let go, it names nobody.
TEST_F(SingleInstanceTest, NextInstanceStartsAfterRelease) {
    SingleInstance first(folder());
    SingleInstance second(folder());
    ASSERT_TRUE(first.tryAcquire());
    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_TRUE(QFileInfo(lockPath()).isFile());
    EXPECT_EQ(QFileInfo(lockPath()).size(), 0);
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

// A lock that no running copy holds, as a start that was killed, or a crash, leaves it: taken
// over at once, whatever it says. Qt itself takes over only the lock of a process that has ended;
// the others kept every later start away (an empty lock, for good).
struct LeftLockCase {
    const char* name;
    QByteArray (*text)();
};

void PrintTo(const LeftLockCase& c, std::ostream* out) {
    *out << c.name;
}

const LeftLockCase kLeftLockCases[] = {
    // Qt makes the lock empty and fills it a moment later: a kill in between.
    {"Empty", [] { return QByteArray(); }},
    {"ALineEnd", [] { return QByteArray("\n"); }},
    {"AWindowsLineEnd", [] { return QByteArray("\r\n"); }},
    {"Garbage", [] { return QByteArray("\x01\xfe\xff not a lock\n\n\n"); }},
    {"APidAlone", [] { return QByteArray::number(QCoreApplication::applicationPid()); }},
    {"AnotherHost",
     [] {
         return lockText(QCoreApplication::applicationPid(), thisProgramName(), "another boot",
                         QStringLiteral("elsewhere.example"), "another machine");
     }},
    // A live process, but not a Pelorin: the process number has gone to another program.
    {"ALiveProcessOfAnotherName",
     [] { return lockText(QCoreApplication::applicationPid(), QStringLiteral("pelorin")); }},
    // A live process of the very name the lock gives, which does not hold the lock: this one,
    // as Windows soon gives a killed run's process number out again.
    {"ThisVeryProcess",
     [] { return lockText(QCoreApplication::applicationPid(), thisProgramName()); }},
    {"AnEndedProcess", [] { return lockText(kPidThatNeverExists, QStringLiteral("pelorin")); }},
    {"AnEarlierBoot",
     [] {
         return lockText(QCoreApplication::applicationPid(), thisProgramName(), "an earlier boot");
     }},
};

class LeftLockTest : public SingleInstanceTest,
                     public ::testing::WithParamInterface<LeftLockCase> {};

INSTANTIATE_TEST_SUITE_P(Left, LeftLockTest, ::testing::ValuesIn(kLeftLockCases), CaseName());

TEST_P(LeftLockTest, IsTakenOverAndTheStartGoesOn) {
    ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), GetParam().text()));
    SingleInstance instance(folder());
    QElapsedTimer taking;
    taking.start();
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_LT(taking.elapsed(), 5000);
    EXPECT_TRUE(instance.isHeld());
    qint64 pid = 0;
    QString host;
    QString program;
    QLockFile now(lockPath());
    ASSERT_TRUE(now.getLockInfo(&pid, &host, &program));
    EXPECT_EQ(pid, QCoreApplication::applicationPid()) << "the lock now names this start";
    SingleInstance later(folder());
    EXPECT_FALSE(later.tryAcquire()) << "and it is held as any lock is";
}

// Qt takes a lock over under a second lock, pelorin.lock.rmlock, which a start killed while it
// held it leaves behind, empty if killed before filling it; Qt leaves such a lock alone for 30 s.
struct RemovalLockCase {
    const char* name;
    QByteArray lock;
    QByteArray removalLock;
};

void PrintTo(const RemovalLockCase& c, std::ostream* out) {
    *out << c.name;
}

const RemovalLockCase kRemovalLockCases[] = {
    {"EmptyBesideAnEndedProcessesLock", lockText(kPidThatNeverExists, QStringLiteral("pelorin")),
     ""},
    {"EmptyBesideAnEmptyLock", "", ""},
    {"FilledBesideAnEndedProcessesLock", lockText(kPidThatNeverExists, QStringLiteral("pelorin")),
     lockText(kPidThatNeverExists - 2, QStringLiteral("pelorin"))},
};

class RemovalLockTest : public SingleInstanceTest,
                        public ::testing::WithParamInterface<RemovalLockCase> {};

INSTANTIATE_TEST_SUITE_P(KilledWhileTakingOver, RemovalLockTest,
                         ::testing::ValuesIn(kRemovalLockCases), CaseName());

TEST_P(RemovalLockTest, DoesNotKeepLaterStartsAway) {
    ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), GetParam().lock));
    ASSERT_NO_FATAL_FAILURE(
        writeFile(lockPath() + QStringLiteral(".rmlock"), GetParam().removalLock));
    SingleInstance instance(folder());
    QElapsedTimer taking;
    taking.start();
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_LT(taking.elapsed(), 5000) << "not the 30 s Qt gives a lock it cannot read";
    EXPECT_TRUE(instance.isHeld());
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
    QElapsedTimer waiting;
    waiting.start();
    EXPECT_FALSE(later.knock(300));
    EXPECT_LT(waiting.elapsed(), 5000);
}

// A copy that has taken the lock listens a moment later, once its window is built: a start
// knocking in that moment is answered once it listens.
TEST_F(SingleInstanceTest, AKnockJustBeforeTheCopyListensIsAnsweredOnceItDoes) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    SingleInstance later(folder());
    auto knocked = std::async(std::launch::async, [&later] { return later.knock(5000); });
    QThread::msleep(200);
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    while (knocked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(knocked.get());
    EXPECT_EQ(knocks, 1);
}

// A copy that hangs takes the knock into its queue but never answers: the later start gives up.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerIsLeftAlone) {
    QLocalServer hanging;
    QLocalServer::removeServer(address());
    ASSERT_TRUE(hanging.listen(address())) << hanging.errorString().toStdString();
    SingleInstance later(folder());
    QElapsedTimer waiting;
    waiting.start();
    EXPECT_FALSE(later.knock(300));  // this thread, the hanging copy's, answers no events
    EXPECT_LT(waiting.elapsed(), 5000);
}

TEST_F(SingleInstanceTest, AnythingButAKnockIsIgnored) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    Caller stranger(running.serverName());
    ASSERT_TRUE(stranger.connected());
    stranger.say("open the exam\n");
    EXPECT_TRUE(stranger.hungUpOn(5000))
        << "the running copy hangs up on a stranger without a word";
    EXPECT_EQ(knocks, 0);
}

TEST_F(KnockListenerTest, ACallerThatSaysNothingIsHungUpOnWhenItsSecondIsUp) {
    ASSERT_TRUE(listen());
    Caller silent(address());
    ASSERT_TRUE(silent.connected());
    QElapsedTimer waiting;
    waiting.start();
    EXPECT_TRUE(silent.hungUpOn(5000));
    EXPECT_GE(waiting.elapsed(), 500) << "it had its second";
    EXPECT_EQ(callers(), 0);
    EXPECT_EQ(knocks(), 0);
}

// The second is for the whole line: a knock that comes in two parts is still a knock.
TEST_F(KnockListenerTest, AKnockInTwoPartsWithinItsSecondIsAnswered) {
    ASSERT_TRUE(listen());
    Caller caller(address());
    ASSERT_TRUE(caller.connected());
    caller.say("pelorin: come ");
    answerUntil([] { return false; }, 200);
    caller.say("forward\n");
    EXPECT_EQ(caller.heard(5000), kKnockAnswer);
    EXPECT_EQ(knocks(), 1);
}

// Never more than the handful at once; a new caller takes the place of the one that has waited
// longest, and the others are kept.
TEST_F(KnockListenerTest, ANewCallerBeyondTheHandfulTakesThePlaceOfTheLongestWaiting) {
    KnockRules rules = patient();
    rules.mostCallers = 3;
    ASSERT_TRUE(listen(rules));
    std::vector<std::unique_ptr<Caller> > silent;
    for (int i = 0; i < rules.mostCallers; ++i) {
        silent.push_back(std::make_unique<Caller>(address()));
        ASSERT_TRUE(silent.back()->connected());
        ASSERT_TRUE(answerUntil([this, i] { return callers() == i + 1; }, 5000));
    }
    Caller newest(address());
    ASSERT_TRUE(newest.connected());
    EXPECT_TRUE(silent.front()->hungUpOn(5000)) << "the caller that waited longest makes room";
    for (std::size_t i = 1; i < silent.size(); ++i) {
        EXPECT_TRUE(silent[i]->stillConnected()) << "the others are kept";
    }
    EXPECT_TRUE(newest.stillConnected());
    EXPECT_EQ(callers(), rules.mostCallers);

    // Many more at once: never more than the handful.
    std::vector<std::unique_ptr<Caller> > crowd;
    for (int i = 0; i < 20; ++i) {
        crowd.push_back(std::make_unique<Caller>(address()));
        answerUntil([] { return false; }, 5);
        EXPECT_LE(callers(), rules.mostCallers);
    }
    answerUntil([] { return false; }, 200);
    EXPECT_EQ(callers(), rules.mostCallers);
    EXPECT_EQ(knocks(), 0);
}

// Callers that connect and say nothing, as many as the handful, do not keep a later start's
// knock from being answered while their second lasts.
TEST_F(KnockListenerTest, SilentCallersDoNotKeepAKnockFromBeingAnswered) {
    const KnockRules rules = patient();
    ASSERT_TRUE(listen(rules));
    std::vector<std::unique_ptr<Caller> > silent;
    for (int i = 0; i < rules.mostCallers; ++i) {
        silent.push_back(std::make_unique<Caller>(address()));
        ASSERT_TRUE(silent.back()->connected());
    }
    ASSERT_TRUE(answerUntil([this, &rules] { return callers() == rules.mostCallers; }, 5000));
    EXPECT_TRUE(whileRunning([this] { return knockAt(address(), 1000); }));
    EXPECT_EQ(knocks(), 1);
}

// With the fault, the half line stays heard-so-far for good.
TEST_F(KnockListenerTest, HalfALineAndAHangUpIsForgotten) {
    ASSERT_TRUE(listen(patient()));  // only the hang-up itself can end this call
    Caller gone(address());
    ASSERT_TRUE(gone.connected());
    ASSERT_TRUE(answerUntil([this] { return callers() == 1; }, 5000));
    gone.say("pelorin: come");
    answerUntil([] { return false; }, 100);
    gone.leave();
    EXPECT_TRUE(answerUntil([this] { return callers() == 0; }, 5000)) << callers() << " left";
    EXPECT_EQ(knocks(), 0);
}

// A running copy that says something else of the same length is not this program; the answer
// may come in parts.
struct AnswerCase {
    const char* name;
    const char* answer;
    // Said a moment after the answer, or nullptr.
    const char* rest;
    bool isAnswer;
};

class KnockAnswerTest : public SingleInstanceTest,
                        public ::testing::WithParamInterface<AnswerCase> {};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

const AnswerCase kAnswerCases[] = {
    {"TheAnswer", kKnockAnswer, nullptr, true},
    {"TheAnswerInTwoParts", "pelorin: ", "here\n", true},
    {"SameLengthOtherText", "pelorin: HERE\n", nullptr, false},
    {"SameLengthNoLineEnd", "pelorin: here!", nullptr, false},
    {"APartThenAHangUp", "pelorin: he", nullptr, false},
    {"Nothing", "", nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, KnockAnswerTest, ::testing::ValuesIn(kAnswerCases), CaseName());

void sayAndHangUp(QLocalSocket* caller, const char* text) {
    caller->write(text);
    caller->flush();
    caller->disconnectFromServer();
}

// The running copy played by the test: it hears a line, says the case's answer and hangs up.
TEST_P(KnockAnswerTest, OnlyTheAnswerIsAnAnswer) {
    QLocalServer running;
    QLocalServer::removeServer(address());
    ASSERT_TRUE(running.listen(address())) << running.errorString().toStdString();
    QObject::connect(&running, &QLocalServer::newConnection, &running, [&running] {
        QLocalSocket* caller = running.nextPendingConnection();
        QObject::connect(caller, &QLocalSocket::readyRead, caller, [caller] {
            if (!caller->peek(64).contains('\n')) {
                return;
            }
            caller->readAll();
            if (GetParam().rest == nullptr) {
                sayAndHangUp(caller, GetParam().answer);
                return;
            }
            caller->write(GetParam().answer);
            caller->flush();
            QTimer::singleShot(100, caller, [caller] { sayAndHangUp(caller, GetParam().rest); });
        });
    });
    EXPECT_EQ(whileRunning([this] { return knockAt(address(), 5000); }), GetParam().isAnswer);
}

}  // namespace

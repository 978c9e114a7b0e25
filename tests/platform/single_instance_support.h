// What the single instance's tests share, on every system: a folder for the lock, lock files as
// other starts leave them, callers played by the test, and the running copy's own event loop
// kept turning while a later start waits for its answer.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/knock.h"
#include "platform/single_instance.h"

// No Linux or Windows process ever has this id: it is above Linux's highest pid and odd.
inline constexpr qint64 kPidThatNeverExists = 2147483647;

// The lines of a lock file as Qt writes them: pid, program name, host name, machine id, boot id.
inline QByteArray lockText(qint64 pid, const QString& programName,
                           const QByteArray& bootId = QSysInfo::bootUniqueId(),
                           const QString& host = QSysInfo::machineHostName(),
                           const QByteArray& machineId = QSysInfo::machineUniqueId()) {
    return QByteArray::number(pid) + '\n' + programName.toUtf8() + '\n' + host.toUtf8() + '\n' +
           machineId + '\n' + bootId + '\n';
}

// A lock file with that text in it, as a start that was killed or another instance leaves it.
inline void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

inline void writeLockFile(const QString& path, qint64 pid, const QString& programName,
                          const QByteArray& bootId = QSysInfo::bootUniqueId()) {
    writeFile(path, lockText(pid, programName, bootId));
}

// The name of the program running these tests, as a lock names it.
inline QString thisProgramName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString folder() const { return folder_.path(); }
    QString lockPath() const { return QDir(folder()).filePath(QStringLiteral("pelorin.lock")); }
    // Where the running copy of this folder's lock listens.
    QString address() const { return SingleInstance(folder()).serverName(); }

  private:
    QTemporaryDir folder_;
};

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

// Waits, answering events as the running copy's loop does, until done or timeoutMs are over.
inline bool answerUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// A caller the test plays, on this thread: it connects to the running copy, says what it is
// told to, and hears what it is told; the events of both ends turn while it waits.
class Caller {
  public:
    explicit Caller(const QString& name) { socket_.connectToServer(name); }
    bool connected() { return socket_.waitForConnected(5000); }
    void say(const char* text) {
        socket_.write(text);
        socket_.flush();
    }
    // Hangs up.
    void leave() { socket_.abort(); }
    // True when the other side hangs up within timeoutMs, having said nothing.
    bool hungUpOn(int timeoutMs) {
        return answerUntil([this] { return isHungUp(); }, timeoutMs) && heard_.empty();
    }
    // True while the other side has neither said anything nor hung up, events answered.
    bool stillConnected() {
        QApplication::processEvents();
        return !isHungUp() && heard_.empty();
    }
    // What the other side says until it hangs up, or until timeoutMs have passed.
    std::string heard(int timeoutMs) {
        answerUntil([this] { return isHungUp(); }, timeoutMs);
        return heard_;
    }

  private:
    bool isHungUp() {
        heard_ += socket_.readAll().toStdString();
        return socket_.state() == QLocalSocket::UnconnectedState;
    }

    QLocalSocket socket_;
    std::string heard_;
};

// The listener on its own, with rules a test picks.
class KnockListenerTest : public SingleInstanceTest {
  protected:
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

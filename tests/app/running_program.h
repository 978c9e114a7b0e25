// The built program, started by the tests as a user starts it from a terminal.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <functional>

// Started at once; killed, if still running, when the test is over.
class RunningProgram {
  public:
    RunningProgram(const QProcessEnvironment& environment, const QString& folder,
                   const QStringList& arguments = {}) {
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder);
        process_.start(QStringLiteral(PELORIN_PROGRAM), arguments);
        process_.waitForStarted();
    }
    ~RunningProgram() {
        if (isRunning()) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    bool finish(int timeoutMs) { return process_.waitForFinished(timeoutMs); }
    bool crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    int status() const { return process_.exitCode(); }
    // Everything it has written so far.
    std::string output() { return (output_ += process_.readAllStandardOutput()).toStdString(); }
    std::string errors() { return (errors_ += process_.readAllStandardError()).toStdString(); }
    // The lines of its errors that the program itself wrote, without Qt's own warnings (Qt
    // warns, for one, when XDG_RUNTIME_DIR is not set).
    std::string said() {
        std::string own;
        for (const QByteArray& line : QByteArray::fromStdString(errors()).split('\n')) {
            if (line.startsWith("pelorin: ")) {
                own += line.toStdString() + '\n';
            }
        }
        return own;
    }

  private:
    QProcess process_;
    QByteArray output_;
    QByteArray errors_;
};

// The environment of a terminal without any display.
inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    return environment;
}

// Waits, with the test's own events answered, until done or timeoutMs are over.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return done();
}

#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One line each way; anything else on the socket is ignored.
const QByteArray kKnock = QByteArrayLiteral("pelorin: come forward\n");
const QByteArray kAnswer = QByteArrayLiteral("pelorin: here\n");

QString lockPathIn(const QString& folder) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("pelorin.lock"));
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder) : lock_(lockPathIn(folder)) {
    // Age alone must never make a lock stale: the program may run for hours. Only a lock whose
    // process has gone counts as left behind.
    lock_.setStaleLockTime(0);
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::tryAcquire() {
    if (lock_.isLocked() || lock_.tryLock()) {
        return true;
    }
    // Only a lock held by a live process means another instance; a folder we cannot write to
    // must not keep the program from starting.
    return lock_.error() != QLockFile::LockFailedError;
}

void SingleInstance::release() {
    lock_.unlock();
}

bool SingleInstance::isHeld() const {
    return lock_.isLocked();
}

QString SingleInstance::lockFilePath() const {
    return lock_.fileName();
}

// A socket file beside the lock; Windows has named pipes instead, named after the folder.
QString SingleInstance::serverName() const {
#ifdef Q_OS_WIN
    const QByteArray folder = QFileInfo(lock_.fileName()).absolutePath().toUtf8();
    return QStringLiteral("pelorin-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex());
#else
    return QDir(QFileInfo(lock_.fileName()).absolutePath())
        .filePath(QStringLiteral("pelorin.socket"));
#endif
}

bool SingleInstance::listen(std::function<void()> onKnock) {
    if (!isHeld()) {
        return false;
    }
    onKnock_ = std::move(onKnock);
    // Holding the lock, this run owns the name: a socket left by a crash is ours to remove.
    QLocalServer::removeServer(serverName());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket] { answer(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return server_.listen(serverName());
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kKnock.size()) {
            socket->abort();
        }
        return;
    }
    if (socket->readLine(kKnock.size() + 1) != kKnock) {
        socket->abort();
        return;
    }
    socket->write(kAnswer);
    socket->flush();
    if (onKnock_) {
        onKnock_();
    }
}

bool SingleInstance::knock(int timeoutMs) const {
    QLocalSocket socket;
    QDeadlineTimer deadline(timeoutMs);
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    socket.write(kKnock);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine(kAnswer.size() + 1) == kAnswer;
}

// The knock on Windows: Qt's QLocalServer and QLocalSocket, over a named pipe whose access list
// names the user alone.
#include "platform/knock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/knock_p.h"
#include "platform/single_instance_p.h"

using namespace knock_system;

struct KnockListener::Channel {
    std::function<void()> onKnock;
    KnockRules rules;
    unsigned user = 0;
    // The connections not yet heard out, the one that has waited longest first.
    std::vector<QLocalSocket*> callers;
    // Last, so that it goes first, and with it the connections, which are its children.
    QLocalServer server;

    ~Channel() {
        for (QLocalSocket* socket : server.findChildren<QLocalSocket*>()) {
            QObject::disconnect(socket, nullptr, socket, nullptr);
        }
    }

    // Takes a new connection: another user's is hung up on at once; beyond the handful, the
    // caller that has waited longest makes room, since a knock is one line sent at once.
    void welcome(QLocalSocket* socket) {
        if (!single_instance_system::peerIsUser(socket->socketDescriptor(), user) ||
            rules.mostCallers < 1) {
            drop(socket);
            return;
        }
        if (static_cast<int>(callers.size()) >= rules.mostCallers) {
            hangUp(callers.front());
        }
        callers.push_back(socket);
        QTimer::singleShot(rules.patienceMs, socket, [this, socket] { hangUp(socket); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { hear(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket,
                         [this, socket] { hangUp(socket); });
        if (socket->bytesAvailable() > 0) {
            hear(socket);
        }
    }

    void hear(QLocalSocket* socket) {
        const Heard heard = judge(socket->peek(kLineLength + 1));
        if (heard == Heard::More) {
            return;
        }
        if (heard == Heard::Stranger) {
            hangUp(socket);
            return;
        }
        answer(socket);
        onKnock();
    }

    // Answers, then hangs up once the answer is out (or, at the latest, when the caller's second
    // is up).
    void answer(QLocalSocket* socket) {
        forget(socket);
        QObject::disconnect(socket, nullptr, socket, nullptr);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(kKnockAnswer, kAnswerLength);
        socket->flush();
        socket->disconnectFromServer();
    }

    // Hangs up at once, without a word, and forgets the caller. The socket goes once the call
    // that got here is over: it may be the sender.
    void hangUp(QLocalSocket* socket) {
        forget(socket);
        drop(socket);
    }

    static void drop(QLocalSocket* socket) {
        QObject::disconnect(socket, nullptr, socket, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    void forget(QLocalSocket* socket) {
        callers.erase(std::remove(callers.begin(), callers.end(), socket), callers.end());
    }
};

KnockListener::KnockListener() = default;
KnockListener::~KnockListener() = default;

bool KnockListener::listen(const QString& name, std::function<void()> onKnock,
                           const KnockRules& rules) {
    channel_.reset();
    auto channel = std::make_unique<Channel>();
    channel->onKnock = std::move(onKnock);
    channel->rules = rules;
    channel->user = userOf(rules);
    Channel* live = channel.get();
    QLocalServer::removeServer(name);
    // For the user alone from the start: the pipe's access list names the user alone.
    live->server.setSocketOptions(QLocalServer::UserAccessOption);
    live->server.setListenBacklogSize(kQueued);
    QObject::connect(&live->server, &QLocalServer::newConnection, &live->server, [live] {
        while (QLocalSocket* socket = live->server.nextPendingConnection()) {
            live->welcome(socket);
        }
    });
    if (!live->server.listen(name)) {
        return false;
    }
    channel_ = std::move(channel);
    return true;
}

void KnockListener::stop() {
    channel_.reset();
}

int KnockListener::callerCount() const {
    return channel_ ? static_cast<int>(channel_->callers.size()) : 0;
}

namespace {

// Connects before the deadline. A name nobody listens at yet, or where a crash left a socket,
// is tried again until then: a copy that has just taken the lock listens a moment later.
bool connectBefore(QLocalSocket& socket, const QString& name, const QDeadlineTimer& deadline) {
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(remaining(deadline))) {
            return true;
        }
        const QLocalSocket::LocalSocketError error = socket.error();
        socket.abort();
        if ((error != QLocalSocket::ServerNotFoundError &&
             error != QLocalSocket::ConnectionRefusedError) ||
            deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(std::min(kRetryMs, remaining(deadline))));
    }
}

}  // namespace

bool knockAt(const QString& name, int timeoutMs) {
    single_instance_system::letRunningCopyComeForward();
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectBefore(socket, name, deadline)) {
        return false;
    }
    socket.write(kKnockLine, kLineLength);
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining(deadline))) {
            return false;
        }
    }
    while (socket.bytesAvailable() < kAnswerLength) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline))) {
            return false;
        }
    }
    return socket.read(kAnswerLength) == QByteArray(kKnockAnswer, kAnswerLength);
}

#include "platform/knock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTimer>
#include <cstring>
#include <map>

#ifdef Q_OS_WIN
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/windows_api.h"
#else
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QSocketNotifier>

#include <cerrno>
#endif

namespace {

constexpr qsizetype kLineLength = static_cast<qsizetype>(sizeof kKnockLine) - 1;
constexpr qsizetype kAnswerLength = static_cast<qsizetype>(sizeof kKnockAnswer) - 1;

// What a connection has sent so far: more to wait for, a knock, or something else.
enum class Heard { More, Knock, Stranger };

Heard judge(const QByteArray& received) {
    const QByteArray expected(kKnockLine, kLineLength);
    if (!expected.startsWith(received)) {
        return Heard::Stranger;
    }
    return received.size() == expected.size() ? Heard::Knock : Heard::More;
}

}  // namespace

#ifdef Q_OS_WIN

struct KnockListener::Channel {
    QLocalServer server;
    std::function<void()> onKnock;
    KnockRules rules;
    int callers = 0;

    void welcome(QLocalSocket* socket) {
        if (callers >= rules.mostCallers) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++callers;
        QObject::connect(socket, &QObject::destroyed, &server, [this] { --callers; });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(rules.patienceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { hear(socket); });
    }

    void hear(QLocalSocket* socket) {
        const Heard heard = judge(socket->peek(kLineLength + 1));
        if (heard == Heard::More) {
            return;
        }
        if (heard == Heard::Knock) {
            socket->read(kLineLength);
            socket->write(kKnockAnswer, kAnswerLength);
            socket->flush();
            socket->disconnectFromServer();
        } else {
            socket->abort();
        }
        socket->deleteLater();
        if (heard == Heard::Knock) {
            onKnock();
        }
    }
};

KnockListener::KnockListener() = default;
KnockListener::~KnockListener() = default;

bool KnockListener::listen(const QString& name, std::function<void()> onKnock,
                           const KnockRules& rules) {
    channel_ = std::make_unique<Channel>();
    channel_->onKnock = std::move(onKnock);
    channel_->rules = rules;
    Channel* channel = channel_.get();
    QLocalServer::removeServer(name);
    channel->server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&channel->server, &QLocalServer::newConnection, [channel] {
        while (QLocalSocket* socket = channel->server.nextPendingConnection()) {
            channel->welcome(socket);
        }
    });
    return channel->server.listen(name);
}

int KnockListener::callerCount() const {
    return channel_ ? channel_->callers : 0;
}

bool knockAt(const QString& name, int timeoutMs) {
    // Windows keeps a program in the background from taking the front; this start, which the
    // user has just made, may hand that right on.
    AllowSetForegroundWindow(ASFW_ANY);
    QLocalSocket socket;
    const QDeadlineTimer deadline(timeoutMs);
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    socket.write(kKnockLine, kLineLength);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    while (socket.bytesAvailable() < kAnswerLength) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.read(kAnswerLength) == QByteArray(kKnockAnswer, kAnswerLength);
}

#else

namespace {

bool fillAddress(const QString& name, sockaddr_un& address) {
    const QByteArray path = name.toLocal8Bit();
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;  // no room for the path: no knocking, the program still runs
    }
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

unsigned peerUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 ? peer.uid : ~0u;
}

// One connection being listened to, until it has knocked, shown itself a stranger or run out
// of time.
struct Caller {
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> patience;
};

}  // namespace

struct KnockListener::Channel {
    int fd = -1;
    QByteArray path;
    std::function<void()> onKnock;
    KnockRules rules;
    unsigned user = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<int, std::unique_ptr<Caller> > callers;

    ~Channel() {
        for (auto& [callerFd, caller] : callers) {
            caller.reset();
            ::close(callerFd);
        }
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.constData());
        }
    }

    // Takes every waiting connection off the queue, so that the notifier never fires for one
    // left there; those beyond the handful and those of other users are hung up on at once.
    void accept() {
        for (;;) {
            const int callerFd = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (callerFd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;
            }
            if (static_cast<int>(callers.size()) >= rules.mostCallers ||
                peerUser(callerFd) != user) {
                ::close(callerFd);
                continue;
            }
            welcome(callerFd);
        }
    }

    void welcome(int callerFd) {
        auto caller = std::make_unique<Caller>();
        caller->notifier = std::make_unique<QSocketNotifier>(callerFd, QSocketNotifier::Read);
        QObject::connect(caller->notifier.get(), &QSocketNotifier::activated,
                         [this, callerFd] { hear(callerFd); });
        caller->patience = std::make_unique<QTimer>();
        caller->patience->setSingleShot(true);
        QObject::connect(caller->patience.get(), &QTimer::timeout,
                         [this, callerFd] { hangUp(callerFd); });
        caller->patience->start(rules.patienceMs);
        callers[callerFd] = std::move(caller);
    }

    void hear(int callerFd) {
        Caller& caller = *callers.at(callerFd);
        char buffer[64];
        const ssize_t got = ::recv(callerFd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        caller.received.append(buffer, got > 0 ? got : 0);
        const Heard heard = got <= 0 ? Heard::Stranger : judge(caller.received);
        if (heard == Heard::More) {
            return;
        }
        if (heard == Heard::Knock) {
            static_cast<void>(::send(callerFd, kKnockAnswer, kAnswerLength, MSG_NOSIGNAL));
        }
        hangUp(callerFd);
        if (heard == Heard::Knock) {
            onKnock();
        }
    }

    // Closes the connection and forgets it. Its notifier or its timer is the sender of the very
    // call that got here: both go once the call is over.
    void hangUp(int callerFd) {
        const auto found = callers.find(callerFd);
        const std::unique_ptr<Caller> caller = std::move(found->second);
        callers.erase(found);
        caller->notifier->setEnabled(false);
        caller->notifier.release()->deleteLater();
        caller->patience->stop();
        caller->patience.release()->deleteLater();
        ::close(callerFd);
    }
};

KnockListener::KnockListener() = default;
KnockListener::~KnockListener() = default;

bool KnockListener::listen(const QString& name, std::function<void()> onKnock,
                           const KnockRules& rules) {
    sockaddr_un address{};
    if (!fillAddress(name, address)) {
        return false;
    }
    auto channel = std::make_unique<Channel>();
    channel->onKnock = std::move(onKnock);
    channel->rules = rules;
    channel->user = rules.user.value_or(::getuid());
    channel->path = name.toLocal8Bit();
    ::unlink(channel->path.constData());
    channel->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (channel->fd < 0) {
        return false;
    }
    // Made for the user alone from the start: no moment in which another could connect.
    const mode_t mask = ::umask(0077);
    const bool bound =
        ::bind(channel->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(channel->fd, 4) != 0) {
        return false;
    }
    Channel* live = channel.get();
    channel->notifier = std::make_unique<QSocketNotifier>(channel->fd, QSocketNotifier::Read);
    QObject::connect(channel->notifier.get(), &QSocketNotifier::activated,
                     [live] { live->accept(); });
    channel_ = std::move(channel);
    return true;
}

int KnockListener::callerCount() const {
    return channel_ ? static_cast<int>(channel_->callers.size()) : 0;
}

namespace {

bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd watched{fd, events, 0};
    return ::poll(&watched, 1, static_cast<int>(deadline.remainingTime())) == 1 &&
           (watched.revents & events) != 0;
}

}  // namespace

bool knockAt(const QString& name, int timeoutMs) {
    sockaddr_un address{};
    if (!fillAddress(name, address)) {
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A copy so busy that its queue is full refuses at once (EAGAIN) rather than blocking us.
    bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, kKnockLine, kLineLength, MSG_NOSIGNAL) == kLineLength;
    QByteArray reply;
    while (answered && reply.size() < kAnswerLength) {
        char buffer[64];
        answered = waitFor(fd, POLLIN, deadline);
        const ssize_t got = answered ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
        answered = got > 0;
        reply.append(buffer, got > 0 ? got : 0);
    }
    ::close(fd);
    return answered && reply == QByteArray(kKnockAnswer, kAnswerLength);
}

#endif

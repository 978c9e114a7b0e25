// The knock off Windows: a stream socket file of the system's own rather than QtNetwork's, which
// with the Kerberos and proxy libraries it loads would cost every start more than its window.
// The listener is woken by the event loop and never waits on a caller; a knocking start waits
// in poll() until its time is up.
#include <QByteArray>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/knock.h"
#include "platform/knock_p.h"
#include "platform/single_instance_p.h"

using namespace knock_system;

namespace {

// How long the listener leaves its queue alone when it cannot take a connection (no descriptor
// or memory left), rather than being woken for it again at once.
constexpr int kRestMs = 100;

// A descriptor, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

Descriptor newSocket() {
    return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// False when path does not fit in a socket's address with its ending zero.
bool addressOf(const QByteArray& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

const sockaddr* asAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// A socket listening at path. The mode is set by path: on the socket itself it would not reach
// the file.
Descriptor listeningAt(const QByteArray& path) {
    sockaddr_un address{};
    Descriptor fd = newSocket();
    if (!fd.valid() || !addressOf(path, &address) ||
        ::bind(fd.get(), asAddress(address), sizeof address) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd.get(), kQueued) != 0) {
        return Descriptor();
    }
    return fd;
}

// The user's alone from the start: made in a new folder that mkdtemp gives the user alone, and
// renamed to its name only once its mode is 0600; bound at its name, it would be open to the
// umask's users until then. The rename also replaces at once a socket a crash left. The folder,
// "knock-XXXXXX", keeps the path no longer than the program's name for the socket, so that a
// name that fits an address fits here too.
Descriptor listenPrivatelyAt(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray folder = (slash < 0 ? QByteArray(".") : path.left(slash)) + "/knock-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return Descriptor();
    }
    const QByteArray made = folder + "/s";
    Descriptor fd = listeningAt(made);
    if (fd.valid() && ::rename(made.constData(), path.constData()) != 0) {
        fd.reset();
    }
    if (!fd.valid()) {
        ::unlink(made.constData());
    }
    ::rmdir(folder.constData());
    return fd;
}

// Waits until fd is ready for events, or the deadline; true when it is (or is hung up on, which
// the next call on it tells).
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, remaining(deadline));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

bool isWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// After a send or receive that moved nothing: whether to try again, once fd is ready for events
// (a signal, or a buffer full or empty for now), or to give up (an end, an error, the deadline).
bool tryAgain(ssize_t result, int fd, short events, const QDeadlineTimer& deadline) {
    return result < 0 && (errno == EINTR || (isWouldBlock(errno) && waitFor(fd, events, deadline)));
}

// Sends all of text before the deadline; false when the other side has gone or is too slow.
bool sendBefore(int fd, const char* text, qsizetype length, const QDeadlineTimer& deadline) {
    while (length > 0) {
        const ssize_t sent = ::send(fd, text, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (sent > 0) {
            text += sent;
            length -= sent;
        } else if (!tryAgain(sent, fd, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

// Receives exactly length bytes before the deadline; false when the other side hangs up first
// or is too slow.
bool receiveBefore(int fd, char* into, qsizetype length, const QDeadlineTimer& deadline) {
    while (length > 0) {
        const ssize_t got = ::recv(fd, into, static_cast<std::size_t>(length), 0);
        if (got > 0) {
            into += got;
            length -= got;
        } else if (!tryAgain(got, fd, POLLIN, deadline)) {
            return false;
        }
    }
    return true;
}

// A connection not yet heard out.
struct Call {
    Descriptor socket;
    QByteArray heard;
    // Last, so that it goes before its descriptor is closed.
    std::unique_ptr<QSocketNotifier> readable;
};

}  // namespace

struct KnockListener::Channel {
    Channel(Descriptor socket, QByteArray file, std::function<void()> knocked,
            const KnockRules& given)
        : path(std::move(file)),
          listening(std::move(socket)),
          onKnock(std::move(knocked)),
          rules(given),
          user(userOf(given)),
          queue(listening.get(), QSocketNotifier::Read) {
        QObject::connect(&queue, &QSocketNotifier::activated, &queue, [this] { takeCallers(); });
    }
    ~Channel() { ::unlink(path.constData()); }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Takes at most what the queue holds at a time, so that a crowd of callers cannot keep the
    // window from its own work: the event loop comes back for the rest.
    void takeCallers() {
        for (int taken = 0; taken < kQueued; ++taken) {
            const int fd =
                ::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                welcome(Descriptor(fd));
            } else if (errno != EINTR && errno != ECONNABORTED) {
                if (!isWouldBlock(errno)) {
                    rest();
                }
                return;
            }
        }
    }

    void rest() {
        queue.setEnabled(false);
        QTimer::singleShot(kRestMs, &queue, [this] { queue.setEnabled(true); });
    }

    // Another user's caller is hung up on at once; beyond the handful, the caller that has
    // waited longest makes room, since a knock is one line sent at once.
    void welcome(Descriptor socket) {
        if (!single_instance_system::peerIsUser(socket.get(), user) || rules.mostCallers < 1) {
            return;
        }
        if (static_cast<int>(callers.size()) >= rules.mostCallers) {
            hangUp(callers.front().get());
        }
        auto call = std::make_unique<Call>();
        Call* live = call.get();
        live->socket = std::move(socket);
        live->readable =
            std::make_unique<QSocketNotifier>(live->socket.get(), QSocketNotifier::Read);
        QSocketNotifier* readable = live->readable.get();
        QObject::connect(readable, &QSocketNotifier::activated, readable,
                         [this, live] { hear(live); });
        QTimer::singleShot(rules.patienceMs, readable, [this, live] { hangUp(live); });
        callers.push_back(std::move(call));
    }

    // Reads no more than a knock and one byte, which tells a longer line; the event loop comes
    // back while more is to be read.
    void hear(Call* call) {
        char received[kLineLength + 1];
        const ssize_t got =
            ::recv(call->socket.get(), received,
                   static_cast<std::size_t>(kLineLength + 1 - call->heard.size()), 0);
        if (got < 0 && (errno == EINTR || isWouldBlock(errno))) {
            return;
        }
        if (got <= 0) {
            hangUp(call);
            return;
        }
        call->heard.append(received, got);
        switch (judge(call->heard)) {
            case Heard::More:
                return;
            case Heard::Stranger:
                hangUp(call);
                return;
            case Heard::Knock:
                answer(call);
                return;
        }
    }

    // The answer, then the hang-up. A new connection's buffer takes the answer at once; if it
    // cannot, the caller does without rather than the window waiting for it.
    void answer(Call* call) {
        sendBefore(call->socket.get(), kKnockAnswer, kAnswerLength, QDeadlineTimer(0));
        hangUp(call);
        // A copy: onKnock may stop the listener, and with it this.
        const std::function<void()> knocked = onKnock;
        knocked();
    }

    // Closes the connection and forgets the caller; the call that got here may be its own.
    void hangUp(Call* call) {
        callers.erase(std::remove_if(callers.begin(), callers.end(),
                                     [call](const auto& kept) { return kept.get() == call; }),
                      callers.end());
    }

    QByteArray path;
    Descriptor listening;
    std::function<void()> onKnock;
    KnockRules rules;
    unsigned user;
    // The callers not yet heard out, the one that has waited longest first.
    std::vector<std::unique_ptr<Call>> callers;
    // Last, so that it goes before the connections and the listening socket.
    QSocketNotifier queue;
};

KnockListener::KnockListener() = default;
KnockListener::~KnockListener() = default;

bool KnockListener::listen(const QString& name, std::function<void()> onKnock,
                           const KnockRules& rules) {
    channel_.reset();
    const QByteArray path = QFile::encodeName(name);
    Descriptor socket = listenPrivatelyAt(path);
    if (!socket.valid()) {
        return false;
    }
    channel_ = std::make_unique<Channel>(std::move(socket), path, std::move(onKnock), rules);
    return true;
}

void KnockListener::stop() {
    channel_.reset();
}

int KnockListener::callerCount() const {
    return channel_ ? static_cast<int>(channel_->callers.size()) : 0;
}

namespace {

// What a copy that does not listen yet gives (no socket, or one a crash left, or a full queue),
// or a signal.
bool isNotListeningYet(int error) {
    return error == ENOENT || error == ECONNREFUSED || error == EINTR || isWouldBlock(error);
}

// A connection before the deadline; tried again until then while nobody listens: a copy that has
// just taken the lock listens a moment later.
Descriptor connectBefore(const sockaddr_un& address, const QDeadlineTimer& deadline) {
    for (;;) {
        Descriptor fd = newSocket();
        if (!fd.valid() || ::connect(fd.get(), asAddress(address), sizeof address) == 0) {
            return fd;
        }
        if (!isNotListeningYet(errno) || deadline.hasExpired()) {
            return Descriptor();
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(kRetryMs, remaining(deadline))));
    }
}

}  // namespace

bool knockAt(const QString& name, int timeoutMs) {
    single_instance_system::letRunningCopyComeForward();
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address{};
    if (!addressOf(QFile::encodeName(name), &address)) {
        return false;
    }
    const Descriptor fd = connectBefore(address, deadline);
    char answer[kAnswerLength];
    return fd.valid() && sendBefore(fd.get(), kKnockLine, kLineLength, deadline) &&
           receiveBefore(fd.get(), answer, kAnswerLength, deadline) &&
           std::memcmp(answer, kKnockAnswer, kAnswerLength) == 0;
}

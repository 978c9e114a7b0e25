// How a later start of the program asks the running one to come forward: one line over a local
// socket beside the single-instance lock, which only the user's own processes can reach. Off
// Windows a socket file of the system's own (knock_posix.cpp), so that no start loads QtNetwork;
// on Windows Qt's QLocalServer, a named pipe (knock_windows.cpp). What both share is in
// knock.cpp.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the listener puts up with: a handful of callers at once, each with a second to knock; a
// slow one is hung up on when its time is up, and a new caller beyond the handful takes the
// place of the one that has waited longest, so that callers who say nothing cannot keep a knock
// from being answered. None of it can keep the window from its own work.
struct KnockRules {
    int mostCallers = 4;
    int patienceMs = 1000;
    // Where the system tells a caller's user (off Windows, whose pipe admits the user alone):
    // the user running the program when not given. Callers of any other user are hung up on.
    std::optional<unsigned> user;
};

class KnockListener {
  public:
    KnockListener();
    ~KnockListener();
    KnockListener(const KnockListener&) = delete;
    KnockListener& operator=(const KnockListener&) = delete;

    // Listens at name, replacing a socket a crash left there (the caller holds the lock that
    // makes the name its own), and calls onKnock for each knock; false when it cannot listen.
    bool listen(const QString& name, std::function<void()> onKnock, const KnockRules& rules = {});
    // Stops listening, and removes the socket file, while the caller still holds the lock: once
    // it lets go, the name is the next copy's.
    void stop();

    // The connections being listened to that have not yet knocked or been hung up on.
    int callerCount() const;

  private:
    struct Channel;
    std::unique_ptr<Channel> channel_;
};

// Knocks at name; true when the running copy answered within timeoutMs. A copy that has taken
// the lock but does not listen yet, as just after its start, is given until then to begin.
bool knockAt(const QString& name, int timeoutMs);

// The one line a knock is, and the one line its answer is; anything else is hung up on.
inline constexpr char kKnockLine[] = "pelorin: come forward\n";
inline constexpr char kKnockAnswer[] = "pelorin: here\n";

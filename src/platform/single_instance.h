// SingleInstance: tells whether another copy of the program is already running.
#pragma once

#include <QLockFile>
#include <QString>
#include <functional>

#include "platform/knock.h"

class QWidget;

class SingleInstance {
  public:
    // The lock lives in `folder` (defaultFolder() for the program), which is created if
    // missing.
    explicit SingleInstance(const QString& folder);

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The user's runtime folder; where there is none fit for the lock, a folder of the user's
    // own in the temp folder, made when missing. Empty, with the reason in *problem, when that
    // folder is not the user's alone: no folder another user could have put there is used.
    static QString defaultFolder(QString* problem = nullptr);

    // True when this run now holds the lock (or already did); false when another running
    // instance holds it. A lock that no running copy holds, whatever it says or fails to say,
    // is taken over.
    bool tryAcquire();
    // Lets the next instance start; the destructor does the same.
    void release();
    bool isHeld() const;

    // While this run holds the lock: waits, beside the lock, for a later start to knock, and
    // calls onKnock for each knock. Only the user's own processes can reach it.
    bool listen(std::function<void()> onKnock, const KnockRules& rules = {});
    // For a start that found the lock held: asks the running copy to come forward. False when
    // nobody answered within the time given; a copy that hangs is left alone.
    bool knock(int timeoutMs = 1000) const;

    QString lockFilePath() const;
    QString serverName() const;

  private:
    // Removes the lock when no running copy holds it, and takes it.
    bool takeOverLeftLock();

    QLockFile lock_;
    KnockListener listener_;
};

// Brings a window of the running copy to the front once a later start has knocked. Qt alone
// only flashes the task bar button of a program that is not in front on Windows, and leaves a
// minimised window as it is; the start that knocked has let this one come forward.
void takeFront(QWidget& window);

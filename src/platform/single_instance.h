// SingleInstance: tells whether another copy of the program is already running.
#pragma once

#include <QString>
#include <QtGlobal>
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
    // is taken over. Also true, without the lock, where no lock can be had at all (isHeld()
    // tells).
    bool tryAcquire();
    // Lets the next instance start; the destructor does the same.
    void release();
    ~SingleInstance();
    bool isHeld() const;

    // While this run holds the lock: waits, beside the lock, for a later start to knock, and
    // calls onKnock for each knock. Only the user's own processes can reach it.
    bool listen(std::function<void()> onKnock, const KnockRules& rules = {});
    // For a start that found the lock held: asks the running copy to come forward. False when
    // nobody answered within the time given; a copy that hangs is left alone.
    bool knock(int timeoutMs = 1000) const;

    QString lockFilePath() const;
    // Empty where no socket can be made beside the lock: no copy can be knocked at there.
    QString serverName() const;

  private:
    QString path_;
    qintptr held_;
    KnockListener listener_;
};

// Brings a window of the running copy to the front once a later start has knocked. Qt alone
// only flashes the task bar button of a program that is not in front on Windows, and leaves a
// minimised window as it is; the start that knocked has let this one come forward.
void takeFront(QWidget& window);

// Shows again, when a later start has knocked, a window the desktop hid without the program
// being told: under Wine, an X window manager's minimising of a window without a minimise box.
void uncoverWindow(QWidget& window);

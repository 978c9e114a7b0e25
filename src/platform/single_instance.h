// SingleInstance: tells whether another copy of the program is already running.
#pragma once

#include <QLockFile>
#include <QString>

class SingleInstance {
  public:
    // The lock lives in `folder`, which is created if missing.
    explicit SingleInstance(const QString& folder = defaultFolder());

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The user's runtime folder, or the temp folder where there is none.
    static QString defaultFolder();

    // True when this run now holds the lock (or already did); false when another running
    // instance holds it. A lock left behind by a run that has ended is taken over.
    bool tryAcquire();
    // Lets the next instance start; the destructor does the same.
    void release();
    bool isHeld() const;

    QString lockFilePath() const;

  private:
    QLockFile lock_;
};

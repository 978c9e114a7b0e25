// The real clock: one QTimer per running timer.
#pragma once

#include <QObject>
#include <map>
#include <memory>

#include "platform/clock.h"

// Declared only, so the header needs no QTimer include for the owning pointers below.
class QTimer;

class QtClock final : public Clock {
  public:
    QtClock();
    ~QtClock() override;
    TimerId startTimer(int intervalMs, std::function<void()> onTick) override;
    void stopTimer(TimerId id) override;

  private:
    // Owns each running timer under the id startTimer returned; stopTimer hands it to deleteLater
    // and erases the entry.
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    // The id the next startTimer hands out, counting up from 1.
    TimerId nextId_ = 1;
};

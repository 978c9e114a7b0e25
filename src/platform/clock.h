// Time for the screens' timers: real time in the program, a manual clock in tests.
#pragma once

#include <functional>

class Clock {
  public:
    using TimerId = int;
    virtual ~Clock() = default;
    // Calls onTick every intervalMs milliseconds, the first time one interval from now.
    virtual TimerId startTimer(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stopTimer(TimerId id) = 0;
};

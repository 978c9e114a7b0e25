// Window timers: each runs on the App's clock, and only while its window is loaded.
#pragma once

#include <functional>
#include <vector>

#include "platform/clock.h"

class Form;
class Timer;

// The timers of one window, armed while it is loaded.
class FormTimers {
  public:
    FormTimers() = default;
    ~FormTimers();
    FormTimers(const FormTimers&) = delete;
    FormTimers& operator=(const FormTimers&) = delete;

    void add(Timer* timer);
    void remove(Timer* timer);
    void arm();
    void disarm();

  private:
    std::vector<Timer*> timers_;
};

// A window timer. Enabling a stopped timer counts a full interval from that moment; a new
// interval restarts a running one.
class Timer {
  public:
    Timer(Form& form, int intervalMs, bool enabled);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> onTimer;
    int interval() const { return interval_; }
    void setInterval(int intervalMs);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

  private:
    friend class FormTimers;
    void formLoaded();
    void formUnloaded();
    void formGone();
    void rearm();
    void disarm();

    Form* form_;
    int interval_;
    bool enabled_;
    bool formLoaded_ = false;
    Clock::TimerId running_ = 0;
};

/*
 * Keeps each window's timers in a list that window owns, and runs a timer on the runtime's clock
 * only while the window is loaded, the timer is enabled and its interval is above zero. Load,
 * unload, enable and interval changes all end in rearm, which stops any running clock entry before
 * it may start a fresh one.
 */
#include "forms/timer.h"

#include <algorithm>

#include "forms/form.h"

// A timer may outlive its window's list, and the list its timers: whichever goes first lets the
// other know.
FormTimers::~FormTimers() {
    // Stops every clock entry first, while each timer still holds its form. formGone then leaves
    // form_ null, so a later Timer destructor neither stops nor removes itself through this list.
    disarm();
    for (Timer* timer : timers_) {
        timer->formGone();
    }
}

void FormTimers::add(Timer* timer) {
    timers_.push_back(timer);
}

void FormTimers::remove(Timer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void FormTimers::arm() {
    for (Timer* timer : timers_) {
        timer->formLoaded();
    }
}

void FormTimers::disarm() {
    for (Timer* timer : timers_) {
        timer->formUnloaded();
    }
}

Timer::Timer(Form& form, int intervalMs, bool enabled)
    : form_(&form), interval_(intervalMs), enabled_(enabled) {
    form.timers().add(this);
}

Timer::~Timer() {
    disarm();
    if (form_ != nullptr) {
        form_->timers().remove(this);
    }
}

void Timer::setInterval(int intervalMs) {
    interval_ = intervalMs;
    rearm();
}

void Timer::setEnabled(bool enabled) {
    // Enabling an already enabled timer returns here, so its interval is not restarted.
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    rearm();
}

void Timer::formLoaded() {
    formLoaded_ = true;
    rearm();
}

void Timer::formUnloaded() {
    formLoaded_ = false;
    disarm();
}

void Timer::formGone() {
    form_ = nullptr;
}

void Timer::rearm() {
    disarm();
    // Any one of these leaves the timer stopped. Example: an interval of 0 on an enabled timer in
    // a loaded window starts nothing.
    if (form_ == nullptr || !formLoaded_ || !enabled_ || interval_ <= 0) {
        return;
    }
    Runtime& runtime = form_->runtime();
    running_ = runtime.clock.startTimer(interval_, [this, &runtime] {
        if (onTimer) {
            runtime.dispatch(onTimer);
        }
    });
}

void Timer::disarm() {
    if (running_ != 0 && form_ != nullptr) {
        form_->runtime().clock.stopTimer(running_);
    }
    running_ = 0;
}

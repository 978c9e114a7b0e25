// A clock that moves only when a test says so.
#pragma once

#include <cstdint>
#include <map>

#include "platform/clock.h"

class ManualClock final : public Clock {
  public:
    TimerId startTimer(int intervalMs, std::function<void()> onTick) override {
        const TimerId id = nextId_++;
        timers_[id] = {intervalMs, now_ + intervalMs, std::move(onTick)};
        return id;
    }

    void stopTimer(TimerId id) override { timers_.erase(id); }

    // Fires every timer that falls due within ms, in time order (ties in the order they were
    // started), each re-armed by its interval.
    void advance(std::int64_t ms) {
        const std::int64_t until = now_ + ms;
        while (true) {
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.due <= until &&
                    (due == timers_.end() || it->second.due < due->second.due)) {
                    due = it;
                }
            }
            if (due == timers_.end()) {
                break;
            }
            now_ = due->second.due;
            due->second.due += due->second.interval;
            const auto tick = due->second.onTick;  // the tick may stop or restart its timer
            tick();
        }
        now_ = until;
    }

    std::int64_t now() const { return now_; }
    std::size_t runningTimers() const { return timers_.size(); }

  private:
    struct Running {
        int interval;
        std::int64_t due;
        std::function<void()> onTick;
    };
    std::map<TimerId, Running> timers_;
    TimerId nextId_ = 1;
    std::int64_t now_ = 0;
};

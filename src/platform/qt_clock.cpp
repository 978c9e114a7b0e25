#include "platform/qt_clock.h"

#include <QTimer>

QtClock::QtClock() = default;
QtClock::~QtClock() = default;

Clock::TimerId QtClock::startTimer(int intervalMs, std::function<void()> onTick) {
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    timer->start();
    const TimerId id = nextId_++;
    timers_[id] = std::move(timer);
    return id;
}

void QtClock::stopTimer(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    // A timer may stop itself from its own tick; delete it once control is back in the loop.
    found->second->stop();
    found->second.release()->deleteLater();
    timers_.erase(found);
}

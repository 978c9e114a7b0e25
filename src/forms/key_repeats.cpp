#include "forms/key_repeats.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "forms/virtual_keys.h"

namespace {

// A little shorter than the fastest key repeat, so that a key let go between two presses is
// seen up before the second.
constexpr int kWatchMs = 15;
// A held key repeats at the latest a second after its press (Windows' longest delay; X's is
// shorter by default), and far sooner after that. A press marked repeated that comes later than
// this after the key's last press is a fresh one whose release went astray, whatever the
// system's own key state, which Wine leaves down when the release went to a closed window.
constexpr quint64 kLongestRepeatDelayMs = 1100;

int keyCodeOf(const QKeyEvent& event) {
    const auto native = static_cast<int>(event.nativeVirtualKey());
    return native != 0 ? native : virtualKeyCode(event);
}

}  // namespace

KeyRepeats::KeyRepeats(std::function<std::optional<bool>(int)> keyIsDown)
    : keyIsDown_(std::move(keyIsDown)) {
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { lookForReleases(); });
    QCoreApplication::instance()->installEventFilter(this);
}

KeyRepeats::~KeyRepeats() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyRepeats::isRepeat(const QKeyEvent& event) const {
    return event.isAutoRepeat() && (&event != press_ || pressWasHeld_);
}

// Every press and release of the application passes here, whichever window it goes to: once
// to the window system's window and again, as a new event, to the widget with the focus. Only
// the widget's counts, or the key would seem held at its own press.
bool KeyRepeats::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        pressed(watched, static_cast<const QKeyEvent&>(*event));
    } else if (event->type() == QEvent::KeyRelease) {
        const auto& release = static_cast<const QKeyEvent&>(*event);
        if (!release.isAutoRepeat()) {
            held_.erase(keyCodeOf(release));
        }
        press_ = nullptr;
    }
    return false;
}

void KeyRepeats::pressed(QObject* receiver, const QKeyEvent& press) {
    const bool sameKey = passedOn(receiver, press);
    pressReceiver_ = receiver;
    if (sameKey) {
        return;
    }
    const int key = keyCodeOf(press);
    press_ = &press;
    pressTime_ = press.timestamp();
    const auto last = lastPress_.find(key);
    const bool soon =
        last != lastPress_.end() && pressTime_ - last->second <= kLongestRepeatDelayMs;
    pressWasHeld_ = held_.count(key) > 0 && soon;
    lastPress_[key] = pressTime_;
    held_.insert(key);
    if (keyIsDown_(key).has_value()) {
        watch_.start();
    }
}

// Whether this is the press just seen, offered now to a widget that holds its last receiver, as
// a key a control does not use goes on to its window.
bool KeyRepeats::passedOn(const QObject* receiver, const QKeyEvent& press) const {
    if (&press != press_ || press.timestamp() != pressTime_ || pressReceiver_ == nullptr) {
        return false;
    }
    const auto* outer = qobject_cast<const QWidget*>(receiver);
    const auto* inner = qobject_cast<const QWidget*>(pressReceiver_.data());
    return outer != nullptr && inner != nullptr && outer != inner && outer->isAncestorOf(inner);
}

void KeyRepeats::lookForReleases() {
    for (auto key = held_.begin(); key != held_.end();) {
        key = keyIsDown_(*key) == false ? held_.erase(key) : std::next(key);
    }
    if (held_.empty()) {
        watch_.stop();
    }
}

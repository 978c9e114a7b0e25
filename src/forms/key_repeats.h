// Which key presses are repeats of a key held down. Qt marks a press as repeated when it saw no
// release since the key's last press, yet the release of a key that closed a window may go to
// that window and be lost (Wine loses it), and the next fresh press would count for nothing.
// Here a press is a repeat only while the key is held as far as the program can tell: no
// release seen and, where the system can say, the key never found up since.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

class QKeyEvent;

class KeyRepeats : public QObject {
  public:
    // keyIsDown tells by a virtual-key code whether a key is down now, or nothing.
    explicit KeyRepeats(std::function<std::optional<bool>(int virtualKey)> keyIsDown);
    ~KeyRepeats() override;
    KeyRepeats(const KeyRepeats&) = delete;
    KeyRepeats& operator=(const KeyRepeats&) = delete;

    // A press repeated by holding the key, rather than pressed afresh.
    bool isRepeat(const QKeyEvent& event) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void pressed(QObject* receiver, const QKeyEvent& press);
    bool passedOn(const QObject* receiver, const QKeyEvent& press) const;
    void lookForReleases();

    std::function<std::optional<bool>(int)> keyIsDown_;
    std::unordered_set<int> held_;                // virtual-key codes
    std::unordered_map<int, quint64> lastPress_;  // each key's last press, in event time
    // The press being delivered, which the filter sees once for each widget it is offered to,
    // the last of them, and whether its key was held before it.
    const QKeyEvent* press_ = nullptr;
    quint64 pressTime_ = 0;
    QPointer<QObject> pressReceiver_;
    bool pressWasHeld_ = false;
    QTimer watch_;
};

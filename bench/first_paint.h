// The moment a window's first paint is over, as both sides of startup_bench report it; then
// the program idles a while before it ends, as a window shown to a child does.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>

// How long both sides idle after their first paint before they end.
inline constexpr int kIdleAfterPaintMs = 3000;

// Prints a line once the first paint is done (the driver reads its own clock as the line
// arrives, which also serves a child under Wine), then ends the program after the idle time. The
// queued call runs once the paint and its flush to the screen are over.
class FirstPaintWatch : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(this, &FirstPaintWatch::report, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void report() {
        std::puts("painted");
        std::fflush(stdout);
        // Both sides end alike, and not by quit(): that first asks every window to close,
        // and the main menu would ask its question.
        QTimer::singleShot(kIdleAfterPaintMs, [] { QCoreApplication::exit(0); });
    }

    bool seen_ = false;
};

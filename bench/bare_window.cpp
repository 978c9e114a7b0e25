// The yardstick of startup_bench: a bare Qt program that shows an empty window of the main
// menu's size. Once its first paint is done it prints the monotonic clock in nanoseconds on
// stdout and quits.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The queued call runs once the paint and its flush to the screen are over.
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
        std::printf("%lld\n", monotonicNs());
        std::fflush(stdout);
        // Both sides end alike, and not by quit(): that first asks every window to close,
        // and the main menu would ask its question.
        QCoreApplication::exit(0);
    }

    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(584, 456);
    FirstPaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

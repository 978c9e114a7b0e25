// The yardstick of startup_bench: a bare Qt program that shows an empty window of the main
// menu's size. Once its first paint is done it prints the monotonic clock in nanoseconds on
// stdout and quits.
#include <QApplication>
#include <QWidget>

#include "first_paint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(584, 456);
    FirstPaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

// The yardstick of startup_bench: a bare Qt program that shows a window of the main menu's size
// with the menu's eight texts in plain labels, at their places, in the default font. Once its
// first paint is done it says so on stdout, idles and quits.
//
//   bare_window          the window with the texts
//   bare_window --empty  the window alone
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "first_paint.h"

namespace {

struct Text {
    const char* text;
    QRect place;  // pixels
};

// The main menu's captions, each where the menu puts it.
constexpr Text kTexts[] = {
    {"Welcome to Your Personal Pelorin!  ", {8, 24, 585, 33}},
    {"The fastest and easiest way to study Multiplication Table!  ", {247, 80, 333, 57}},
    {"Please choose the task ", {182, 169, 248, 41}},
    {"Tests", {259, 226, 57, 29}},
    {"Education", {104, 265, 97, 32}},
    {"Options", {376, 265, 97, 32}},
    {"Help", {57, 360, 45, 29}},
    {"Exit", {476, 360, 43, 29}},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(584, 456);
    if (argc < 2 || std::strcmp(argv[1], "--empty") != 0) {
        for (const Text& text : kTexts) {
            auto* label = new QLabel(QString::fromLatin1(text.text), &window);
            label->setWordWrap(true);
            label->setGeometry(text.place);
        }
    }
    FirstPaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

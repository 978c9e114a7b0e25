// What the screens' tests cannot see on every system they run on, asked of the system itself
// rather than assumed from its name, so that a test is skipped only where it cannot work.
#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "support/painted.h"

// Whether asking for a window's activation makes it the active window. Windows' test platform
// (the minimal one, under Wine as on Windows) leaves activation to a window system it lacks.
inline bool platformActivatesWindows() {
    static const bool activates = [] {
        QWidget first;
        QWidget second;
        first.show();
        second.show();
        second.activateWindow();
        QApplication::processEvents();
        first.activateWindow();
        QApplication::processEvents();
        return QApplication::activeWindow() == &first;
    }();
    return activates;
}

inline constexpr char kNoWindowActivation[] =
    "this platform does not activate a window on request, so activation cannot be seen here";

// Whether a shown window's repaints reach its backing store, as they reach a screen. Windows'
// test platform exposes no window: there only a grab, which paints the window anew, shows it.
inline bool platformPaintsWindows() {
    static const bool paints = [] {
        const QColor colour(1, 2, 3);
        QWidget probe;
        QPalette palette = probe.palette();
        palette.setColor(QPalette::Window, colour);
        probe.setPalette(palette);
        probe.setAutoFillBackground(true);
        probe.resize(8, 8);
        probe.show();
        return QTest::qWaitFor(
            [&] {
                const QImage painted = paintedPicture(probe);
                return !painted.isNull() && painted.pixelColor(0, 0) == colour;
            },
            1000);
    }();
    return paints;
}

inline constexpr char kNoPaintedWindows[] =
    "this platform paints no shown window, so what a repaint reaches cannot be seen here";

// Whether the screen can hold a window frame of that size where the window asks to be; a
// smaller one moves the window onto it. Windows' test platform has a screen of 240 by 320.
inline bool screenHolds(const QSize& frame) {
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    return frame.width() <= area.width() && frame.height() <= area.height();
}

inline constexpr char kScreenTooSmall[] =
    "this screen is smaller than the window, which is therefore moved onto it";

// Whether the system itself has a font of that family, rather than a stand-in for it.
inline bool systemHasFontFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

#include <QApplication>

#include <gtest/gtest.h>

#include "forms/accessibility.h"
#include "forms/fonts.h"
#include "forms/resources.h"
#include "support/platform_limits.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
#ifdef Q_OS_WIN
        // Windows' offscreen platform knows only the fonts in Qt's own folder; the minimal one
        // draws with the system's fonts, as the program does there.
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#else
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    initResources();
    installFontSubstitutes();
    installAccessibleControls();
    // Asked once before any test's window is up: its probe windows take the activation.
    platformActivatesWindows();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

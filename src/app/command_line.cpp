/*
 * Answers the command line before any window exists. With no arguments it returns an empty answer
 * at once. Otherwise it builds a short-lived QCoreApplication to parse, and turns help, version,
 * unknown options, stray arguments and a settings repair into an exit status. Only a plain start,
 * with or without high contrast, leaves the status empty so that the caller goes on.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/qt_services.h"
#include "platform/registry.h"
#include "settings/settings_repair.h"

namespace {

// What the installer runs: the settings' message says to reinstall, and the uninstaller kept
// the very values it refuses.
int repairStoredSettings() {
    const std::unique_ptr<Registry> registry = makeUserRegistry();
    // Takes and drops any write failure already recorded, so the check after the loop sees only
    // this repair's.
    registry->takeWriteFailure();
    for (const std::string& name :
         repairSettings(*registry, kSettingsKey, SystemLocale().decimalSeparator())) {
        std::printf("Pelorin: the setting %s was put back to its default.\n", name.c_str());
    }
    // One failed write turns the whole repair into status 1, even after some settings were printed
    // as put back.
    if (const auto failure = registry->takeWriteFailure()) {
        std::fprintf(stderr, "Pelorin: the settings could not be repaired: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void setProgramIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Pelorin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(PELORIN_APP_ID));
}

CommandLine answerCommandLine(int argc, char** argv) {
    if (argc <= 1) {
        return {};  // the usual start, from the menu or a bare command: nothing to parse
    }
    // QCommandLineParser reads arguments() from an application object. This one lives only for the
    // call and is gone before the caller builds its QApplication.
    QCoreApplication parsing(argc, argv);
    setProgramIdentity();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Teaches children the multiplication table: watch examples solve "
                       "themselves, answer sets of three, or sit an exam marked out of 10."));
    // Qt's own help option would also offer --help-all, listing Qt options this program refuses.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    parser.addOption(help);
    parser.addVersionOption();
    const QCommandLineOption highContrast(QStringLiteral("high-contrast"),
                                          QStringLiteral("Draws every screen in high contrast."));
    parser.addOption(highContrast);
    const QCommandLineOption repair(
        QStringLiteral("repair-settings"),
        QStringLiteral("Puts back the default of each stored setting Pelorin would refuse, "
                       "keeps the others, and ends."));
    parser.addOption(repair);
    // A parse error wins first, then help, then version, then stray arguments. So "--help extra"
    // prints the help and exits 0 rather than refusing "extra".
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\nTry 'pelorin --help'.\n", qPrintable(parser.errorText()));
        return {1};
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("Pelorin %s\n", PELORIN_VERSION);
        return {0};
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Pelorin takes no arguments: %s\nTry 'pelorin --help'.\n",
                     qPrintable(parser.positionalArguments().join(QLatin1Char(' '))));
        return {1};
    }
    if (parser.isSet(repair)) {
        return {repairStoredSettings()};
    }
    return {std::nullopt, parser.isSet(highContrast)};
}

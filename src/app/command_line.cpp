#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

void setProgramIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Pelorin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELORIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(PELORIN_APP_ID));
}

CommandLine answerCommandLine(int argc, char** argv) {
    if (argc <= 1) {
        return {};  // the usual start, from the menu or a bare command: nothing to parse
    }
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
    return {std::nullopt, parser.isSet(highContrast)};
}

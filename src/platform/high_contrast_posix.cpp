// High contrast elsewhere: GNOME's setting, or a GTK theme named HighContrast.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "platform/high_contrast.h"

namespace {

bool isGnome() {
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// gsettings is a process start of some tens of milliseconds, so it is asked only on GNOME,
// the one desktop whose setting it reads; linking GIO for one key would cost more.
bool desktopAsksHighContrast() {
    if (qEnvironmentVariable("GTK_THEME").contains(QLatin1String("HighContrast"))) {
        return true;
    }
    if (!isGnome()) {
        return false;
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        return false;
    }
    QProcess query;
    query.start(gsettings,
                {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.a11y.interface"),
                 QStringLiteral("high-contrast")});
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           query.readAllStandardOutput().trimmed() == "true";
}

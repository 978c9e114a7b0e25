#include "app/run_program.h"

#include <QApplication>
#include <cstdio>
#include <optional>

#include "app/app.h"
#include "app/command_line.h"
#include "exam/results_file.h"
#include "forms/accessibility.h"
#include "forms/fonts.h"
#include "forms/keyboard_focus.h"
#include "forms/look.h"
#include "forms/resources.h"
#include "platform/data_file.h"
#include "platform/high_contrast.h"
#include "platform/qt_dialogs.h"
#include "platform/single_instance.h"
#include "shell/main_menu.h"

namespace {

// Takes the lock that makes this start the only one running. False when another copy holds
// it: that copy is asked to come forward and this start is to end. Without a folder of the
// user's own for the lock the program still starts, and says why it cannot check.
bool isOnlyCopy(std::optional<SingleInstance>& instance, const Look& look) {
    QString problem;
    const QString folder = SingleInstance::defaultFolder(&problem);
    QtDialogs dialogs(look.palette(), look.highContrast(), drawRing);
    if (folder.isEmpty()) {
        startsWithoutTheCheck(problem, dialogs);
        return true;
    }
    instance.emplace(folder);
    return startsAsOnlyCopy(*instance, dialogs);
}

// Where the running copy cannot listen, a later start still ends, by the lock alone; said once,
// here, rather than at every later start.
void listenForLaterStarts(SingleInstance& instance, std::function<void()> onKnock) {
    if (!instance.isHeld() || instance.listen(std::move(onKnock))) {
        return;
    }
    const QString name = instance.serverName();
    const QString why = name.isEmpty()
                            ? QStringLiteral("the path of %1 is too long for a socket beside it")
                                  .arg(instance.lockFilePath())
                            : QStringLiteral("cannot listen at %1").arg(name);
    std::fprintf(stderr, "pelorin: %s; a later start ends without bringing this window forward.\n",
                 qPrintable(why));
}

// A save killed before its rename leaves its temporary file, as big as the file it was saving;
// it goes now rather than at a save that may be weeks away.
void removeLeftoversOfKilledSaves(App& app) {
    app.registry.removeLeftovers();
    removeLeftoverTempFiles(app.workingFolder / kResultsFileName);
}

}  // namespace

void startsWithoutTheCheck(const QString& problem, Dialogs& dialogs) {
    std::fprintf(stderr, "pelorin: %s; starting without the check for a Pelorin already running.\n",
                 qPrintable(problem));
    dialogs.msgBox(kNoCheckText.arg(problem), MsgButtons::Ok, MsgIcon::None, {});
}

bool startsAsOnlyCopy(SingleInstance& instance, Dialogs& dialogs, int knockTimeoutMs) {
    if (instance.tryAcquire()) {
        return true;
    }
    // No socket can be made beside the lock: there is nobody to knock at, and nobody to wait for.
    if (instance.serverName().isEmpty()) {
        return false;
    }
    if (!instance.knock(knockTimeoutMs)) {
        std::fputs("pelorin: another Pelorin is running but did not answer.\n", stderr);
        dialogs.msgBox(kNoAnswerText, MsgButtons::Ok, MsgIcon::None, {});
    }
    return false;
}

// Answer the command line, refuse a second instance (asking the first to come forward), build
// the App, show the main menu, run.
int runProgram(int argc, char** argv, const std::function<void(Form5&)>& beforeShow) {
    const CommandLine commandLine = answerCommandLine(argc, argv);
    if (commandLine.exitStatus) {
        return *commandLine.exitStatus;
    }
    QApplication application(argc, argv);
    setProgramIdentity();
    const Look look(commandLine.highContrast || desktopAsksHighContrast());
    std::optional<SingleInstance> instance;
    if (!isOnlyCopy(instance, look)) {
        return 0;
    }
    initResources();
    installFontSubstitutes();
    installAccessibleControls();
    QApplication::setQuitOnLastWindowClosed(false);

    App app(makeSystemServices(look));
    app.setOnEnded([] { QCoreApplication::exit(0); });  // quit() would ask the windows first
    removeLeftoversOfKilledSaves(app);
    if (instance) {
        listenForLaterStarts(*instance, [&app] { app.bringForward(); });
    }
    app.dispatch([&app, &beforeShow] {
        Form5& menu = app.forms.get<Form5>();
        if (beforeShow) {
            beforeShow(menu);
        }
        menu.show();
    });
    return app.ended() ? 0 : QApplication::exec();
}

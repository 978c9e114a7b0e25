#include "app/run_program.h"

#include <QApplication>

#include "app/app.h"
#include "app/command_line.h"
#include "forms/accessibility.h"
#include "forms/fonts.h"
#include "forms/resources.h"
#include "platform/single_instance.h"
#include "shell/main_menu.h"

// Answer the command line, refuse a second instance (asking the first to come forward), build
// the App, show the main menu, run.
int runProgram(int argc, char** argv, const std::function<void(Form5&)>& beforeShow) {
    if (const std::optional<int> status = answerCommandLine(argc, argv)) {
        return *status;
    }
    QApplication application(argc, argv);
    setProgramIdentity();
    SingleInstance instance;
    if (!instance.tryAcquire()) {
        instance.knock();
        return 0;
    }
    initResources();
    installFontSubstitutes();
    installAccessibleControls();
    QApplication::setQuitOnLastWindowClosed(false);

    App app(makeSystemServices());
    app.setOnEnded([] { QCoreApplication::exit(0); });  // quit() would ask the windows first
    instance.listen([&app] { app.bringForward(); });
    app.dispatch([&app, &beforeShow] {
        Form5& menu = app.forms.get<Form5>();
        if (beforeShow) {
            beforeShow(menu);
        }
        menu.show();
    });
    return app.ended() ? 0 : QApplication::exec();
}

// Start-up: refuse a second instance, build the App, show the main menu, run.
#include <QApplication>

#include "app/app.h"
#include "forms/fonts.h"
#include "forms/resources.h"
#include "platform/single_instance.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SingleInstance instance;
    if (!instance.tryAcquire()) {
        return 0;
    }
    initResources();
    installFontSubstitutes();
    QApplication::setQuitOnLastWindowClosed(false);

    App app(makeSystemServices());
    app.setOnEnded([] { QCoreApplication::exit(0); });  // quit() would ask the windows first
    app.dispatch([&app] { app.forms.get<Form5>().show(); });
    return app.ended() ? 0 : QApplication::exec();
}

/*
 * Builds the program's real services and an App around them. makeSystemServices fills each service
 * slot and takes the folder that is current at the call as the working folder. App's constructor
 * binds its references to those services. The services sit in the AppServicesOwner base, so they
 * are built before Runtime and destroyed after it.
 */
#include "app/app.h"

#include "forms/keyboard_focus.h"
#include "platform/qt_clock.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_services.h"

AppServices makeSystemServices(Look look) {
    AppServices services;
    services.look = look;
    services.clock = std::make_unique<QtClock>();
    // The message boxes in the screens' colours, not the desktop's.
    services.dialogs = std::make_unique<QtDialogs>(look.palette(), look.highContrast(), drawRing);
    services.beep = std::make_unique<QtBeep>();
    services.random = makeSystemRandomSource();
    services.locale = std::make_unique<SystemLocale>();
    services.registry = makeUserRegistry();
    services.workingFolder = std::filesystem::current_path();
    return services;
}

// Initialisers run in base and member declaration order. codePage reads locale, which is bound
// just before it, and forms comes last because it is handed the App itself.
App::App(AppServices given)
    : AppServicesOwner{std::move(given)},
      Runtime(*AppServicesOwner::services.clock, *AppServicesOwner::services.dialogs,
              AppServicesOwner::services.look),
      random(*AppServicesOwner::services.random),
      beep(*AppServicesOwner::services.beep),
      locale(*AppServicesOwner::services.locale),
      registry(*AppServicesOwner::services.registry),
      workingFolder(AppServicesOwner::services.workingFolder),
      codePage(systemAnsiCodePage(locale.name())),
      forms(*this, loadedForms) {}

App::~App() = default;

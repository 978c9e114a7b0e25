// One run of the program: its services, Module1 and the loaded screens. No globals, so a test
// can build as many independent Apps as it likes.
#pragma once

#include <filesystem>
#include <memory>

#include "app/module1.h"
#include "forms/runtime.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/locale_service.h"
#include "platform/random_source.h"
#include "platform/registry.h"

struct AppServices {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Beep> beep;
    std::unique_ptr<RandomSource> random;
    std::unique_ptr<LocaleService> locale;
    std::unique_ptr<Registry> registry;
    // Classic, or high contrast when the desktop or the command line asks for it.
    Look look;
    // Where the results file lives: the current working folder in the program.
    std::filesystem::path workingFolder;
};

// The real services of the program.
AppServices makeSystemServices(Look look = Look());

// Owns the services; a base of App so they outlive the runtime that uses them.
struct AppServicesOwner {
    AppServices services;
};

class App : private AppServicesOwner, public Runtime {
  public:
    explicit App(AppServices given);
    ~App() override;

    RandomSource& random;
    Beep& beep;
    LocaleService& locale;
    Registry& registry;
    const std::filesystem::path& workingFolder;
    CodePage codePage;
    Module1 module1;
    Forms<App> forms;
};

// A fresh App on fakes: manual clock, scripted boxes and random source, a registry file and a
// working folder of its own.
#pragma once

#include <memory>

#include "app/app.h"
#include "platform/registry_file.h"
#include "support/fake_services.h"
#include "support/manual_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

struct TestAppOptions {
    std::string decimalSeparator = ".";
    std::string shortDate = "11.12.2023";
    std::string localeName = "en_US";
    bool highContrast = false;
    FileWriter registryWriter = writeAllBytes;  // how the settings file's saves write it
};

class TestApp {
    // Declared first: the public references below are bound to these.
    TempDir folder_;
    std::unique_ptr<ManualClock> clockOwned_ = std::make_unique<ManualClock>();
    std::unique_ptr<ScriptedDialogs> dialogsOwned_ = std::make_unique<ScriptedDialogs>();
    std::unique_ptr<CountingBeep> beepOwned_ = std::make_unique<CountingBeep>();
    std::unique_ptr<ScriptedRandom> randomOwned_ = std::make_unique<ScriptedRandom>();
    std::unique_ptr<FixedLocale> localeOwned_ = std::make_unique<FixedLocale>();

  public:
    explicit TestApp(const TestAppOptions& options = {});
    ~TestApp();

    App& app() { return *app_; }
    App* operator->() { return app_.get(); }
    TempDir& folder() { return folder_; }
    std::filesystem::path registryFile() const { return folder_ / "config" / "user.reg"; }

    ManualClock& clock;
    ScriptedDialogs& dialogs;
    CountingBeep& beep;
    ScriptedRandom& random;
    FixedLocale& locale;

  private:
    AppServices make(const TestAppOptions& options);
    std::unique_ptr<App> app_;
};

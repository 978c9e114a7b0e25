/*
 * Builds an App on the test's fakes. The constructor binds the public references to each fake,
 * then make moves the fakes into the App's services, so the references point at objects the App
 * owns.
 */
#include "support/test_app.h"

#include "support/driver.h"

TestApp::TestApp(const TestAppOptions& options)
    : clock(*clockOwned_),
      dialogs(*dialogsOwned_),
      beep(*beepOwned_),
      random(*randomOwned_),
      locale(*localeOwned_) {
    // make empties the owned pointers, so it must run after the references above are bound.
    app_ = std::make_unique<App>(make(options));
    drive::resetMouse();
}

TestApp::~TestApp() {
    // The App owns the fakes: look at them before it goes.
    EXPECT_TRUE(dialogs.allAnswered()) << "a message box the test expected was never shown";
    app_.reset();
}

AppServices TestApp::make(const TestAppOptions& options) {
    // The locale is set through the reference, which stays valid after localeOwned_ is moved.
    locale.separator = options.decimalSeparator;
    locale.date = options.shortDate;
    locale.localeName = options.localeName;
    AppServices services;
    services.clock = std::move(clockOwned_);
    services.dialogs = std::move(dialogsOwned_);
    services.beep = std::move(beepOwned_);
    services.random = std::move(randomOwned_);
    services.locale = std::move(localeOwned_);
    // The settings file lies in the test's own folder.
    services.registry = std::make_unique<FileRegistry>(registryFile(), options.registryWriter);
    services.workingFolder = folder_.path();
    services.look = Look(options.highContrast);
    return services;
}

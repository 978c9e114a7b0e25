#include "practice/start_practice.h"

#include "app/app.h"
#include "practice/education_screen.h"
#include "practice/figure_chooser.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"

void StartPractice(App& app, std::int16_t mode) {
    app.module1.PracticeMode = mode;
    // Reading the check box loads the Options screen, and with it the stored settings, when it
    // is not loaded yet; an open Options screen gives its unsaved state.
    if (app.forms.get<Options>().Check1.value() == 1) {
        showPracticeScreen(app);
    } else {
        app.forms.get<frmNumber>().show();
    }
    app.forms.get<Form5>().hide();
}

void showPracticeScreen(App& app) {
    if (app.module1.PracticeMode == 1) {
        app.forms.get<Form1>().show();
    } else {
        app.forms.get<Form2>().show();
    }
}

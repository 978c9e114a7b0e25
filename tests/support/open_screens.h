// Each screen opened as a child meets it, for checks that must hold on every screen.
#pragma once

#include <functional>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "exam/exam_setup.h"
#include "exam/results_screen.h"
#include "practice/education_screen.h"
#include "practice/figure_chooser.h"
#include "practice/hint_window.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/driver.h"
#include "support/stored_results.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

// Pairs a label with a function that brings one screen up on a test app and hands it back as a
// Form.
struct ScreenOpening {
    const char* name;
    std::function<Form&(TestApp&)> open;
};

namespace open_screen {

// Fetches the screen from the app's forms, shows it and returns it; the other openers first store
// settings, set module values or script random digits, then come here.
template <class Screen>
Form& shown(TestApp& t) {
    Screen& screen = t->forms.template get<Screen>();
    screen.show();
    return screen;
}

// The don't-ask setting is stored and three digits are scripted before the screen shows, so its
// first draws are known.
inline Form& tests(TestApp& t) {
    storeDontAsk(t.registryFile());
    t->module1.CurrentFigure = 7;
    t.random.appendDigits({8, 3, 2});
    return shown<Form1>(t);
}

// Four sets of six digits go in before the screen shows, so its draws do not run the scripted
// source dry, which would throw and fail the test.
inline Form& education(TestApp& t) {
    storeDontAsk(t.registryFile());
    for (int set = 0; set < 4; ++set) {
        t.random.appendDigits({2, 3, 4, 5, 6, 7});
    }
    return shown<Form2>(t);
}

// The option is turned on only after the screen is up, so the check meets it in that state.
inline Form& optionsWithAFigure(TestApp& t) {
    Options& options = t->forms.get<Options>();
    options.show();
    options.Option2.setValue(true);
    return options;
}

// Without the animation every control shows at once.
inline Form& examSetup(TestApp& t) {
    storeSettings(t.registryFile(), {{"Animat_OFF", "1"}});
    return shown<Form4>(t);
}

// The exam level and six digits are set before the screen shows, so its draws read them.
inline Form& examRun(TestApp& t) {
    t->module1.ExamLevel = 2;
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    return shown<startExamen>(t);
}

inline Form& examResult(TestApp& t) {
    t->module1.ExamLevel = 1;
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    startExamen& run = t->forms.get<startExamen>();
    run.show();
    drive::settle();  // the first box takes the focus, and is emptied, as the window comes up
    for (TextBox* box : {&run.Text1, &run.Text2, &run.Text3}) {
        box->setText(QStringLiteral("6"));
    }
    // The click goes through the window system at the label's middle, scrolled into sight if
    // needed, with all three boxes already holding 6.
    drive::click(run.Label11);
    return run;
}

// Two stored results go in before the screen opens, so it has rows to show.
inline Form& resultsWithRows(TestApp& t) {
    storeTwoResults(t);
    return shown<frmResults>(t);
}

// The main menu is shown first, so the about box opens with it already up.
inline Form& about(TestApp& t) {
    t->forms.get<Form5>().show();
    return shown<frmAbout>(t);
}

}  // namespace open_screen

// Every screen with controls the keyboard reaches.
inline const ScreenOpening kKeyboardScreens[] = {
    {"MainMenu", open_screen::shown<Form5>},
    {"Tests", open_screen::tests},
    {"Education", open_screen::education},
    {"FigureChooser", open_screen::shown<frmNumber>},
    {"Help", open_screen::shown<frmHint>},
    {"Options", open_screen::shown<Options>},
    {"OptionsWithAFigure", open_screen::optionsWithAFigure},
    {"ExamMenu", open_screen::shown<frmExamen>},
    {"ExamSetup", open_screen::examSetup},
    {"ExamRun", open_screen::examRun},
    {"ExamResult", open_screen::examResult},
    {"Results", open_screen::shown<frmResults>},
    {"ResultsWithRows", open_screen::resultsWithRows},
};

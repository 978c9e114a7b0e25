// What a blind child hears as each screen opens: the window's name, what the screen is for (its
// description, which Orca reads after the name), the control that has the focus, and anything
// the screen announces on opening.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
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
#include "support/case_name.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/screen_reader_log.h"
#include "support/stored_results.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Opens a screen as the child reaches it, the main menu hidden where the screen takes its place.
using Opener = std::function<Form&(TestApp&)>;

template <class Screen>
Opener inPlaceOfTheMenu(std::function<void(TestApp&)> before = {}) {
    // The hook runs first, so any state it sets is in place before either form is shown.
    return [before](TestApp& t) -> Form& {
        if (before) {
            before(t);
        }
        t->forms.get<Form5>().show();
        // Inside one dispatched call the screen is shown before Form5 (the form the MainMenu case
        // opens) is hidden, and the screen is returned so the test can check that it became the
        // active window.
        t->dispatch([&t] {
            t->forms.get<Screen>().show();
            t->forms.get<Form5>().hide();
        });
        return t->forms.get<Screen>();
    };
}

// Form5 stays shown and the screen opens on top of it, so closing the screen would leave the menu
// in view.
template <class Screen>
Opener besideTheMenu() {
    return [](TestApp& t) -> Form& {
        t->forms.get<Form5>().show();
        t->dispatch([&t] { t->forms.get<Screen>().show(); });
        return t->forms.get<Screen>();
    };
}

// Each case describes one screen. The test opens it with `open`, waits `afterMs`, and then
// compares what a reader would hear against the other fields.
struct PurposeCase {
    const char* name;
    Opener open;
    // Added to the test clock after the first settle. For example, ExamSetup moves the clock on by
    // 3000 ms before anything is checked.
    int afterMs;  // time the screen needs before it asks anything
    const char* windowName;
    // Each part has to appear in the window description at or after the place where the part
    // before it was found, so the parts need not touch.
    QStringList says;       // parts of the description, in order
    const char* focused;    // the focused control's name
    // An empty string expects no announcements at all. Otherwise exactly one announcement equal to
    // this text is expected.
    const char* announced;  // empty for nothing
};

// One case per screen. CaseName turns each `name` into the case name that ctest lists.
const PurposeCase kScreens[] = {
    {"MainMenu",
     [](TestApp& t) -> Form& {
         t->forms.get<Form5>().show();
         return t->forms.get<Form5>();
     },
     0,
     "Pelorin ",
     {"Tab", "Enter"},
     "Please choose the task",
     ""},
    {"About",
     besideTheMenu<frmAbout>(),
     0,
     "About Pelorin",
     {"Tumbleroot. \u00a9 2004 Tumbleroot Studio. Programming: K. Ollo", "Escape closes"},
     "Pelorin ver. 1.5",
     ""},
    {"Options",
     besideTheMenu<Options>(),
     0,
     "Pelorin - Options",
     {"Time for next sum, 3 seconds.", "Work with all table.", "Minimum level, 1.",
      "Up and Down change a number", "OK keeps the settings"},
     "The time of appearance of the next sum (sec)",
     ""},
    {"Help",
     besideTheMenu<frmHint>(),
     0,
     "Help: the table of 2",
     {"2 times 1 equals 2.", "2 times 3 equals 6.", "2 times 10 equals 20."},
     "Figure",
     ""},
    {"FigureChooser",
     inPlaceOfTheMenu<frmNumber>(),
     0,
     "Pelorin - Figure",
     {"2 to 9", "A for all the table"},
     "Choose the Figure",
     ""},
    {"Tests",
     inPlaceOfTheMenu<Form1>([](TestApp& t) {
         // Figure 7 with the queued digit 8 first gives the expected focused question "7 times 8".
         t->module1.CurrentFigure = 7;
         t.random.appendDigits({8, 3, 2});
     }),
     0,
     "Pelorin - Tests",
     {"product of each example", "Enter checks", "Space"},
     "7 times 8",
     ""},
    {"Education",
     inPlaceOfTheMenu<Form2>([](TestApp& t) {
         t->module1.CurrentFigure = 7;
         t.random.appendDigits({2, 3, 4, 8, 3, 2});  // the Tests screen's set, then ours
     }),
     0,
     "Pelorin - Education",
     {"products appear one after another", "P pauses"},
     "7 times 8",
     "New examples: 7 times 8, 7 times 3, 7 times 2."},
    {"ExamMenu",
     inPlaceOfTheMenu<frmExamen>(),
     0,
     "Pelorin - Exam menu",
     {"results of the previous exams, press Results."},
     "If you want to take an exam of knowledge of the multiplication table, press Exam",
     ""},
    {"ExamSetup",
     inPlaceOfTheMenu<Form4>(),
     3000,
     "Pelorin - Exam setup",
     {"Type your name", "level", "Enter"},
     "Name",
     ""},
    {"ExamRun",
     inPlaceOfTheMenu<startExamen>([](TestApp& t) {
         // The expected announcement pairs these digits as (3,4), (7,8), (9,6): the first three
         // are the left factors and the last three the right ones.
         t.random.appendDigits({3, 7, 9, 4, 8, 6});
         // The expected announcement reads "Task 1 of 2" with ExamLevel set to 2.
         t->module1.PupilName = "Anna";
         t->module1.ExamLevel = 2;
     }),
     0,
     "Pelorin - Exam tasks",
     {"products of the three examples", "Enter or Space"},
     "3 times 4",
     "Task 1 of 2: 3 times 4, 7 times 8, 9 times 6."},
    {"Results",
     inPlaceOfTheMenu<frmResults>(storeTwoResults),
     0,
     "Pelorin - Results",
     {"row to row"},
     "The last 10 results of the exams",
     ""},
};

class ScreenPurposeTest : public ::testing::TestWithParam<PurposeCase> {
  protected:
    // The test asserts which window is active, so it can only run on a platform that activates
    // windows.
    void SetUp() override {
        if (!platformActivatesWindows()) {
            GTEST_SKIP() << kNoWindowActivation;
        }
        storeDontAsk(t.registryFile());
    }

    // The screen as the child meets it, once it has asked what it asks first.
    Form& openAsTheChildMeetsIt() {
        // Settling once lets the events the opening queued run. Then the clock moves on and a
        // second settle runs whatever that time set off.
        Form& screen = GetParam().open(t);
        drive::settle();
        t.clock.advance(GetParam().afterMs);
        drive::settle();
        return screen;
    }

    TestApp t;
};

// Returns an empty string when nothing has focus, when the focus is in another window, or when it
// is on the window itself. Each of these makes the focused-name check fail.
QString focusedText(const QWidget& window, QAccessible::Text text) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &window || focus == &window) {
        return {};
    }
    // Relies on a focused widget always having an accessible interface.
    return QAccessible::queryAccessibleInterface(focus)->text(text);
}

QString focusedName(const QWidget& window) {
    return focusedText(window, QAccessible::Name);
}

// The sentences of a text as a reader says them, without their closing marks, in lower case.
QStringList sentencesOf(const QString& text) {
    // Splits at runs of . ! ? : ; only when whitespace or the end follows. "Pelorin ver. 1.5"
    // gives "pelorin ver" and "1.5", because the point inside "1.5" is followed by a digit.
    static const QRegularExpression end(QStringLiteral("[.!?:;]+(\\s+|$)"));
    QStringList sentences;
    for (const QString& sentence : text.split(end, Qt::SkipEmptyParts)) {
        // Skips pieces that hold only whitespace, so a stray space between marks is not counted as
        // a sentence.
        if (!sentence.trimmed().isEmpty()) {
            sentences << sentence.trimmed().toLower();
        }
    }
    return sentences;
}

TEST_P(ScreenPurposeTest, SaysWhatItIsForAndWhereTheFocusIsAsItOpens) {
    const PurposeCase& c = GetParam();
    ScreenReaderLog log;
    Form& screen = openAsTheChildMeetsIt();
    ASSERT_TRUE(screen.isVisible());
    ASSERT_EQ(QApplication::activeWindow(), &screen);

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&screen);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8(c.windowName));
    const QString description = window->text(QAccessible::Description);
    // The search start for the next part. It only moves forward, so a missing part leaves it where
    // it was.
    qsizetype from = 0;
    for (const QString& part : c.says) {
        const qsizetype at = description.indexOf(part, from);
        // indexOf returns -1 on a miss, which is below `from` and so fails this check.
        EXPECT_GE(at, from) << "'" << part.toStdString() << "' not in order in '"
                            << description.toStdString() << "'";
        // The max keeps a miss (-1) from sending the next search back before earlier matches.
        from = std::max(from, at);
    }
    EXPECT_EQ(focusedName(screen), QString::fromUtf8(c.focused))
        << "a screen that opens with nothing focused leaves the reader on the bare window";
    EXPECT_TRUE(log.focused().contains(QString::fromUtf8(c.focused)))
        << "the reader was not told of the focus";
    // The single-element list means a screen that announces twice, or announces anything else,
    // fails.
    const QStringList expected =
        *c.announced == '\0' ? QStringList{} : QStringList{QString::fromUtf8(c.announced)};
    EXPECT_EQ(log.announcements(), expected);
}

// All a reader says as the screen opens: the window's name and description, the focused
// control's name and description, and what is announced. No sentence of it comes twice.
TEST_P(ScreenPurposeTest, SaysEachSentenceOnceAsItOpens) {
    ScreenReaderLog log;
    Form& screen = openAsTheChildMeetsIt();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&screen);
    // Both the window's and the focused control's name and description count, plus every
    // announcement. Empty texts give no sentences.
    const QStringList heard =
        QStringList{window->text(QAccessible::Name), window->text(QAccessible::Description),
                    focusedText(screen, QAccessible::Name),
                    focusedText(screen, QAccessible::Description)} +
        log.announcements();
    QStringList said;
    // Sentences are compared after lower-casing and dropping end marks. A repeat within one text
    // fails just as a repeat across texts does.
    for (const QString& text : heard) {
        for (const QString& sentence : sentencesOf(text)) {
            EXPECT_FALSE(said.contains(sentence))
                << "'" << sentence.toStdString()
                << "' twice in: " << heard.join(QStringLiteral(" | ")).toStdString();
            said << sentence;
        }
    }
}

// Runs both parametrised tests once for each entry of kScreens.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenPurposeTest, ::testing::ValuesIn(kScreens), CaseName());

// The three exam screens share a caption, which a mouse user sees unchanged.
TEST(ExamScreenNamesTest, TheCaptionsStayAsTheyAre) {
    TestApp t;
    // The same digits and exam level as the ExamRun case are set before the three forms are
    // fetched.
    t.random.appendDigits({3, 7, 9, 4, 8, 6});
    t->module1.ExamLevel = 1;
    for (Form* screen : std::initializer_list<Form*>{
             &t->forms.get<frmExamen>(), &t->forms.get<Form4>(), &t->forms.get<startExamen>()}) {
        // All three forms, the exam menu, setup and run, must report the very same caption string.
        EXPECT_EQ(screen->caption(), QStringLiteral("Pelorin - Exam"));
    }
}

}  // namespace

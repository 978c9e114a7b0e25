// The exam run driven as a pupil would: typing answers, Next, Stop Exam, the result view.
#include <gtest/gtest.h>

#include <QAccessible>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "exam/exam_run.h"
#include "forms/twips.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/test_app.h"
#include "support/text_fit.h"

namespace {

// Three rows of first × second factor.
using Task = std::array<std::array<int, 2>, 3>;

// Resting fills are kCyan for Shape7 and Shape9 and kLightGreen for shape8; any lit area turns
// kHover.
const QColor kCyan{0, 255, 255};
const QColor kLightGreen{128, 255, 128};
const QColor kHover{255, 128, 0};

// The first task draws all first factors, then all second ones; later tasks go row by row.
void scriptFirstTask(ScriptedRandom& random, const Task& task) {
    // For kTaskA this queues 3, 7, 9, 4, 8, 6.
    random.appendDigits({task[0][0], task[1][0], task[2][0], task[0][1], task[1][1], task[2][1]});
}

void scriptNextTask(ScriptedRandom& random, const Task& task) {
    // For kTaskB this queues 2, 5, 6, 6, 8, 9.
    random.appendDigits({task[0][0], task[0][1], task[1][0], task[1][1], task[2][0], task[2][1]});
}

// The right answer for a row as typed text; for example, row 1 of kTaskA gives "56".
QString product(const Task& task, int row) {
    return QString::number(task[row][0] * task[row][1]);
}

// Label1 to Label6 hold first and second factor of each row in turn, the same order factorsOf
// builds from a Task.
std::vector<QString> factorsShown(startExamen& run) {
    return {run.Label1.caption(), run.Label2.caption(), run.Label3.caption(),
            run.Label4.caption(), run.Label5.caption(), run.Label6.caption()};
}

std::vector<QString> factorsOf(const Task& task) {
    std::vector<QString> shown;
    for (const auto& row : task) {
        shown.push_back(QString::number(row[0]));
        shown.push_back(QString::number(row[1]));
    }
    return shown;
}

// Clicking a box empties it, as entering it does.
void answer(startExamen& run, const QString& a, const QString& b, const QString& c) {
    const std::array<std::pair<TextBox*, QString>, 3> rows{
        {{&run.Text1, a}, {&run.Text2, b}, {&run.Text3, c}}};
    for (const auto& [box, text] : rows) {
        drive::click(*box);
        drive::type(*box, text);
    }
}

void answerRight(startExamen& run, const Task& task) {
    answer(run, product(task, 0), product(task, 1), product(task, 2));
}

// Padding that fills out the fixed-width fields in expected result records.
std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

// Right answers are 12, 56, 54 for kTaskA and 10, 36, 72 for kTaskB. kTaskA's second factors 4, 8,
// 6 all differ, so it is accepted as a first task.
const Task kTaskA{{{3, 4}, {7, 8}, {9, 6}}};
const Task kTaskB{{{2, 5}, {6, 6}, {8, 9}}};

// The exam run as the setup opens it: the level set, the screen shown.
startExamen& startRun(TestApp& app, std::int16_t level, const std::string& name = {}) {
    // Name and level are set before forms.get, because loading the form already draws the first
    // task; the redraw test below reads factors without ever showing the form.
    app->module1.PupilName = name;
    app->module1.ExamLevel = level;
    startExamen& run = app->forms.get<startExamen>();
    run.show();
    drive::settle();
    return run;
}

// Options go through the constructor so the comma-locale fixture can pass its own decimal
// separator.
class ExamRunTest : public ::testing::Test {
  protected:
    explicit ExamRunTest(const TestAppOptions& options = {}) : t(options) {}

    startExamen& start(const std::string& name, std::int16_t level) {
        return startRun(t, level, name);
    }

    // A run of the given level whose first task is kTaskA and the others kTaskB.
    startExamen& startScripted(const std::string& name, std::int16_t level) {
        // Level 1 queues only kTaskA; level 500 queues kTaskA and 499 copies of kTaskB. The queue
        // must match the number of tasks the run draws.
        scriptFirstTask(t.random, kTaskA);
        for (int task = 2; task <= level; ++task) {
            scriptNextTask(t.random, kTaskB);
        }
        return start(name, level);
    }

    bool resultsFileExists() { return std::filesystem::exists(t.folder() / "tkLib.dll"); }

    TestApp t;
};

TEST_F(ExamRunTest, LoadShowsThePupilTheCounterAndTheFirstTask) {
    startExamen& run = startScripted("Anna", 5);
    EXPECT_EQ(run.caption(), QStringLiteral("Pelorin - Exam"));
    EXPECT_EQ(run.Label8.caption(), QStringLiteral(" Anna"));
    EXPECT_EQ(run.Label9.caption(), QStringLiteral("1/5"));
    EXPECT_EQ(factorsShown(run), factorsOf(kTaskA));
    EXPECT_EQ(run.Text1.text(), QString());
    EXPECT_EQ(run.Text2.text(), QStringLiteral("??"));
    EXPECT_EQ(run.Text3.text(), QStringLiteral("??"));
    EXPECT_EQ(run.clientSize().width(), twipsToPixels(4650 - kFrameAllowanceWidth));
    EXPECT_EQ(run.clientSize().height(), twipsToPixels(8160 - kFrameAllowanceHeight));
    EXPECT_FALSE(run.Label12.isVisible());
    EXPECT_FALSE(run.lblMark.isVisible());
    EXPECT_FALSE(run.Label15.isVisible());
    EXPECT_EQ(t.random.seedMarks(), std::vector<std::size_t>{0}) << "seeded before any draw";
    EXPECT_EQ(t->module1.AnswerCount, 0);
}

TEST_F(ExamRunTest, TheFirstTaskIsDrawnAgainUntilItsSecondFactorsDiffer) {
    // Each case repeats a second factor in a different pair of rows: rows 0 and 1, rows 0 and 2,
    // and rows 1 and 2.
    const std::vector<Task> repeating{
        {{{2, 4}, {3, 4}, {5, 6}}},
        {{{2, 7}, {3, 5}, {5, 7}}},
        {{{9, 3}, {9, 8}, {9, 8}}},
    };
    for (const Task& first : repeating) {
        SCOPED_TRACE(factorsOf(first)[1].toStdString());
        // A fresh app per case, because each case needs its own queue and a form loaded from
        // scratch. remaining() of 0 shows exactly two six-digit draws were taken.
        TestApp fresh;
        scriptFirstTask(fresh.random, first);
        scriptFirstTask(fresh.random, kTaskA);
        fresh->module1.ExamLevel = 3;
        startExamen& run = fresh->forms.get<startExamen>();
        EXPECT_EQ(factorsShown(run), factorsOf(kTaskA));
        EXPECT_EQ(fresh.random.remaining(), 0u);
    }
}

TEST_F(ExamRunTest, LaterTasksMayRepeatASecondFactor) {
    // Second factors 4, 4, 4 would be redrawn as a first task but are shown as they are in the
    // second.
    const Task repeating{{{2, 4}, {3, 4}, {5, 4}}};
    scriptFirstTask(t.random, kTaskA);
    scriptNextTask(t.random, repeating);
    startExamen& run = start("Anna", 3);
    answerRight(run, kTaskA);
    drive::click(run.Label11);
    EXPECT_EQ(factorsShown(run), factorsOf(repeating));
    EXPECT_EQ(t.random.remaining(), 0u);
}

TEST_F(ExamRunTest, NextRecordsTheAnswersAndShowsAFreshTask) {
    startExamen& run = startScripted("Anna", 3);
    // "07" is read as 7 and "-1" as -1. Wrong answers do not stop Next, and each task adds three
    // given and three expected answers.
    answer(run, QStringLiteral("-1"), QStringLiteral("07"), QStringLiteral("54"));
    drive::click(run.Label11);

    EXPECT_EQ(run.Label9.caption(), QStringLiteral("2/3"));
    EXPECT_EQ(factorsShown(run), factorsOf(kTaskB));
    EXPECT_EQ(run.Text1.text(), QString());
    EXPECT_EQ(run.Text2.text(), QStringLiteral("??"));
    EXPECT_EQ(run.Text3.text(), QStringLiteral("??"));
    EXPECT_EQ(t->module1.AnswerCount, 3);
    EXPECT_EQ(t->module1.GivenAnswers, (std::vector<std::int16_t>{-1, 7, 54}));
    EXPECT_EQ(t->module1.ExpectedAnswers, (std::vector<std::int16_t>{12, 56, 54}));
}

TEST_F(ExamRunTest, AnswersThatAreNoNumbersAreRefusedAndNothingMoves) {
    struct Case {
        const char* what;
        QString text1, text2, text3;
        bool fillText2;
    };
    // Every case runs on the same run. A refused Next leaves the counter at 1/2, the factors and
    // Text1 as typed, and AnswerCount at 0, so the next case starts from the same task.
    const std::vector<Case> cases{
        {"?? left in a box", QStringLiteral("12"), {}, QStringLiteral("54"), false},
        {"an empty box", {}, QStringLiteral("56"), QStringLiteral("54"), true},
        {"a letter", QStringLiteral("12"), QStringLiteral("5a"), QStringLiteral("54"), true},
        {"a comma in a dot locale", QStringLiteral("1,"), QStringLiteral("56"),
         QStringLiteral("54"), true},
    };
    startExamen& run = startScripted("Anna", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.Text1.setText(c.text1);
        if (c.fillText2) {
            run.Text2.setText(c.text2);
        } else {
            run.Text2.setText(QStringLiteral("??"));
        }
        run.Text3.setText(c.text3);
        // The box is expected before the click that raises it.
        t.dialogs.expect(QStringLiteral("Input number please!"));
        drive::click(run.Label11);

        ASSERT_FALSE(t.dialogs.shown().empty());
        EXPECT_EQ(t.dialogs.shown().back().title, QStringLiteral("Pelorin"));
        EXPECT_EQ(t.dialogs.shown().back().buttons, MsgButtons::Ok);
        EXPECT_EQ(t.dialogs.shown().back().icon, MsgIcon::None);
        EXPECT_EQ(run.Label9.caption(), QStringLiteral("1/2"));
        EXPECT_EQ(factorsShown(run), factorsOf(kTaskA));
        EXPECT_EQ(run.Text1.text(), c.text1);
        EXPECT_EQ(t->module1.AnswerCount, 0);
    }
}

TEST_F(ExamRunTest, EnteringABoxEmptiesIt) {
    // Typing goes to whichever box has focus. Leaving Text2 keeps "56", but entering it again
    // empties it even though it holds an answer.
    startExamen& run = startScripted("Anna", 2);
    drive::click(run.Text2);
    EXPECT_EQ(run.Text2.text(), QString());
    drive::type(run, QStringLiteral("56"));
    drive::click(run.Text3);
    EXPECT_EQ(run.Text2.text(), QStringLiteral("56"));
    drive::click(run.Text2);
    EXPECT_EQ(run.Text2.text(), QString());
}

TEST_F(ExamRunTest, EnterSpaceAndTheKeypadSeparatorActAsNext) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Case> cases{
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"keypad separator", Qt::Key_Comma, Qt::KeypadModifier},
    };
    // A fresh app per key, since each key moves its own run to the second task.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp fresh;
        scriptFirstTask(fresh.random, kTaskA);
        scriptNextTask(fresh.random, kTaskB);
        startExamen& run = startRun(fresh, 2);
        answerRight(run, kTaskA);
        drive::key(run, c.key, c.modifiers);
        EXPECT_EQ(run.Label9.caption(), QStringLiteral("2/2"));
        EXPECT_EQ(run.Text3.text(), QStringLiteral("??")) << "the key is not typed as well";
        EXPECT_EQ(fresh->module1.AnswerCount, 3);
    }
}

TEST_F(ExamRunTest, APressInTheNextAreaActsAsNext) {
    startExamen& run = startScripted("Anna", 2);
    answerRight(run, kTaskA);
    // The point lies inside the Next area but not on its caption, so the area's own press handler
    // is what moves to 2/2.
    drive::pressAt(run, 2600, 6500);  // inside shape8, beside its caption
    EXPECT_EQ(run.Label9.caption(), QStringLiteral("2/2"));
}

TEST_F(ExamRunTest, HoverLightsOnlyVisibleAreas) {
    startExamen& run = startScripted("Anna", 1);
    // Qt drops a move to where the pointer already is, so start from a point of this test only.
    drive::move(run, 4000, 7500);
    // The Stop Exam area lights and the pointer turns Custom.
    drive::move(run, 255, 6525);  // Shape7 beside "Stop Exam"
    EXPECT_EQ(run.Shape7.fillColor(), kHover);
    EXPECT_EQ(run.mousePointer(), Form::Pointer::Custom);
    // Over the hidden Menu area both areas rest at kCyan, the pointer is the Arrow, and a press
    // there leaves the run open.
    drive::move(run, 1500, 3400);  // where the hidden Menu area lies
    EXPECT_EQ(run.Shape7.fillColor(), kCyan);
    EXPECT_EQ(run.Shape9.fillColor(), kCyan);
    EXPECT_EQ(run.mousePointer(), Form::Pointer::Arrow);
    drive::pressAt(run, 1500, 3400);
    EXPECT_TRUE(run.isVisible()) << "a hidden Menu area takes no press";

    // shape8 lights at the Next point and returns to kLightGreen at 2600,7300.
    drive::move(run, 2600, 6500);
    EXPECT_EQ(run.shape8.fillColor(), kHover);
    drive::move(run, 2600, 7300);
    EXPECT_EQ(run.shape8.fillColor(), kLightGreen);
}

TEST_F(ExamRunTest, LevelsOfZeroAndBelowRunOneTask) {
    // The counter shows the level as it stands, such as "1/0" or "1/-5". One task then ends the
    // run with full marks.
    for (const std::int16_t level : {std::int16_t{0}, std::int16_t{-5}}) {
        SCOPED_TRACE(level);
        TestApp fresh;
        scriptFirstTask(fresh.random, kTaskA);
        startExamen& run = startRun(fresh, level);
        EXPECT_EQ(run.Label9.caption(), QStringLiteral("1/%1").arg(level));
        answerRight(run, kTaskA);
        drive::click(run.Label11);
        EXPECT_TRUE(run.Label12.isVisible());
        EXPECT_EQ(run.lblMark.caption(), QStringLiteral("10"));
        EXPECT_EQ(fresh->module1.AnswerCount, 3);
    }
}

TEST_F(ExamRunTest, Level500RunsAllTasksAndKeepsTheResult) {
    startExamen& run = startScripted("Anna", 500);
    // ASSERT stops at the first wrong counter instead of failing up to 500 times. With row 0
    // always wrong, 1000 of 1500 answers are right, so the mark is 10 × 2/3 = 6.67, shown as 6.7.
    for (int task = 1; task <= 500; ++task) {
        ASSERT_EQ(run.Label9.caption(), QStringLiteral("%1/500").arg(task));
        const Task& shown = task == 1 ? kTaskA : kTaskB;
        // The first row is always wrong: two thirds right.
        answer(run, QStringLiteral("1"), product(shown, 1), product(shown, 2));
        drive::key(run, Qt::Key_Return);
    }
    EXPECT_TRUE(run.Label12.isVisible());
    EXPECT_EQ(t->module1.AnswerCount, 1500);
    EXPECT_EQ(run.lblMark.caption(), QStringLiteral("6.7"));
    // The record is a 20-character name, a 5-character mark, a 3-character level and a
    // 12-character date field, 40 bytes in all; "500" fills the level field without padding.
    EXPECT_EQ(t.folder().read("tkLib.dll"), "Anna" + blanks(16) + "6.7  " + "500" + "11.12.2023  ");
}

TEST_F(ExamRunTest, TheMarkCountsTheRightAnswers) {
    struct Case {
        std::int16_t level;
        int wrong;  // answers typed wrong, from the first on
        const char* mark;
    };
    // The mark is right answers over all answers times ten, to one place. For one task: 2/3 gives
    // 6.7 and 1/3 gives 3.3. For two tasks with one wrong: 5/6 gives 8.3. All right shows "10" and
    // none right shows "0".
    const std::vector<Case> cases{
        {1, 0, "10"}, {1, 1, "6.7"}, {1, 2, "3.3"}, {1, 3, "0"}, {2, 1, "8.3"}, {2, 6, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " tasks, wrong " + std::to_string(c.wrong));
        TestApp fresh;
        scriptFirstTask(fresh.random, kTaskA);
        scriptNextTask(fresh.random, kTaskB);
        startExamen& run = startRun(fresh, c.level);
        int typed = 0;
        // typed runs across both tasks, so wrong answers start at row 0 of the first task. The
        // loop breaks once the result view shows, so level 1 never types kTaskB.
        for (const Task* task : {&kTaskA, &kTaskB}) {
            if (run.Label12.isVisible()) {
                break;
            }
            std::array<QString, 3> answers;
            for (int row = 0; row < 3; ++row, ++typed) {
                answers[row] = typed < c.wrong ? QStringLiteral("1") : product(*task, row);
            }
            answer(run, answers[0], answers[1], answers[2]);
            drive::click(run.Label11);
        }
        EXPECT_EQ(run.lblMark.caption(), QString::fromLatin1(c.mark));
    }
}

TEST_F(ExamRunTest, TheResultViewShowsTheMarkAndSavesA40ByteRecord) {
    startExamen& run = startScripted("Pupil", 2);
    answerRight(run, kTaskA);
    drive::click(run.Label11);
    // Five of six answers are right, giving 8.3. The level "2" is padded to three characters and
    // "Pupil" to twenty.
    answer(run, QStringLiteral("1"), product(kTaskB, 1), product(kTaskB, 2));
    drive::click(run.Label11);

    // The result view resizes the form and hides task widgets such as the factors, boxes, counter
    // and Stop Exam. It shows Label12 to Label16 with the pupil's name in Label13.
    EXPECT_EQ(run.clientSize().width(), twipsToPixels(4965 - kFrameAllowanceWidth));
    EXPECT_EQ(run.clientSize().height(), twipsToPixels(4800 - kFrameAllowanceHeight));
    for (QWidget* gone : std::initializer_list<QWidget*>{&run.Label1, &run.Text1, &run.Label9,
                                                         &run.Shape7, &run.Label11, &run.Line1}) {
        EXPECT_FALSE(gone->isVisible());
    }
    EXPECT_EQ(run.Label12.caption(), QStringLiteral("Congratulations!"));
    EXPECT_TRUE(run.Label12.isVisible());
    EXPECT_EQ(run.Label13.caption(), QStringLiteral("Pupil passed Exam!"));
    EXPECT_TRUE(run.Label14.isVisible());
    EXPECT_TRUE(run.Label16.isVisible());
    EXPECT_TRUE(run.Label15.isVisible());
    EXPECT_EQ(run.lblMark.caption(), QStringLiteral("8.3"));
    EXPECT_EQ(t.folder().read("tkLib.dll"),
              "Pupil" + blanks(15) + "8.3  " + "2  " + "11.12.2023  ");
}

// A screen reader's press runs once its call has returned. Two presses of Next on the last task,
// both asked for before either ran: the first ends the exam and shows the result, the second
// finds Next gone from the screen and does nothing, so no "Input number please!" comes up over
// the result and the result is saved once.
TEST_F(ExamRunTest, TwoAccessiblePressesOfNextOnTheLastTaskLeaveOneResultAndNoBox) {
    startExamen& run = startScripted("Anna", 1);
    answerRight(run, kTaskA);
    QAccessibleInterface* next = QAccessible::queryAccessibleInterface(&run.Label11);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->actionInterface(), nullptr);

    // Both presses are requested before settle runs either, so the second runs only after the
    // first has ended the exam. The record is written once, 40 bytes with mark "10   ".
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();

    EXPECT_TRUE(run.Label12.isVisible());
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_EQ(t.folder().read("tkLib.dll"), "Anna" + blanks(16) + "10   " + "1  " + "11.12.2023  ");
}

TEST_F(ExamRunTest, EnterInTheResultViewDoesNothing) {
    startExamen& run = startScripted("Anna", 1);
    answerRight(run, kTaskA);
    drive::click(run.Label11);
    ASSERT_TRUE(run.Label12.isVisible());
    // Neither key records answers or appends a record: AnswerCount stays 3 and the file holds one
    // 40-byte record.
    drive::key(run, Qt::Key_Return);
    drive::key(run, Qt::Key_Space);
    EXPECT_EQ(t->module1.AnswerCount, 3);
    EXPECT_EQ(t.folder().read("tkLib.dll").size(), 40u);
    EXPECT_TRUE(run.isVisible());
    EXPECT_FALSE(run.Label1.isVisible());
}

TEST_F(ExamRunTest, TheResultViewLeavesForTheMenuWithoutAQuestion) {
    // In the result view the Menu area is visible, so a press beside Menu at 1450,3400 leaves,
    // unlike the hidden area in the hover test.
    const std::vector<std::pair<const char*, void (*)(TestApp&, startExamen&)>> ways{
        {"Menu", [](TestApp&, startExamen& run) { drive::click(run.Label15); }},
        {"press beside Menu", [](TestApp&, startExamen& run) { drive::pressAt(run, 1450, 3400); }},
        {"close box", [](TestApp&, startExamen& run) { drive::closeBox(run); }},
    };
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        TestApp fresh;
        scriptFirstTask(fresh.random, kTaskA);
        startExamen& run = startRun(fresh, 1);
        answerRight(run, kTaskA);
        drive::click(run.Label11);
        // Each way unloads the run and shows the menu without any box.
        leave(fresh, run);
        drive::settle();
        EXPECT_FALSE(fresh->forms.isLoaded<startExamen>());
        EXPECT_TRUE(fresh->forms.get<Form5>().isVisible());
        EXPECT_TRUE(fresh.dialogs.shown().empty());
    }
}

TEST_F(ExamRunTest, LeavingDuringTheTasksAsksFirst) {
    // The same leave runs twice: first answered Cancel, then Ok.
    const std::vector<std::pair<const char*, void (*)(TestApp&, startExamen&)>> ways{
        {"Stop Exam", [](TestApp&, startExamen& run) { drive::click(run.Label10); }},
        {"press beside Stop Exam",
         [](TestApp&, startExamen& run) { drive::pressAt(run, 300, 6500); }},
        {"close box", [](TestApp&, startExamen& run) { drive::closeBox(run); }},
    };
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        TestApp fresh;
        scriptFirstTask(fresh.random, kTaskA);
        scriptNextTask(fresh.random, kTaskB);
        startExamen& run = startRun(fresh, 2);
        answerRight(run, kTaskA);
        drive::click(run.Label11);
        run.Text1.setText(QStringLiteral("10"));

        // Cancel must leave the second task, the counter and the typed "10" untouched.
        fresh.dialogs.expect(QStringLiteral("Are you sure you want exit?"), MsgResult::Cancel);
        leave(fresh, run);
        ASSERT_EQ(fresh.dialogs.shown().size(), 1u);
        EXPECT_EQ(fresh.dialogs.shown()[0].title, QStringLiteral("Pelorin - Exam"));
        EXPECT_EQ(fresh.dialogs.shown()[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(fresh.dialogs.shown()[0].icon, MsgIcon::None);
        EXPECT_TRUE(run.isVisible());
        EXPECT_EQ(run.Label9.caption(), QStringLiteral("2/2"));
        EXPECT_EQ(run.Text1.text(), QStringLiteral("10"));
        EXPECT_EQ(factorsShown(run), factorsOf(kTaskB));

        // Ok unloads the run and returns to the menu. No results file exists, because an exam left
        // early saves nothing.
        fresh.dialogs.expect(QStringLiteral("Are you sure you want exit?"), MsgResult::Ok);
        leave(fresh, run);
        drive::settle();
        EXPECT_FALSE(fresh->forms.isLoaded<startExamen>());
        EXPECT_TRUE(fresh->forms.get<Form5>().isVisible());
        EXPECT_FALSE(std::filesystem::exists(fresh.folder() / "tkLib.dll"));
    }
}

TEST_F(ExamRunTest, AResultThatCannotBeSavedIsReportedAndTheMarkStays) {
    // A folder where the results file should be makes the open fail. The box names the path and
    // the system's reason, yet the mark is still shown and the folder is left in place.
    std::filesystem::create_directory(t.folder() / "tkLib.dll");
    startExamen& run = startScripted("Anna", 1);
    answerRight(run, kTaskA);
#ifdef _WIN32
    // Windows refuses to open a folder as a file as it refuses a file it may not open.
    const std::string reason = std::make_error_code(std::errc::permission_denied).message();
#else
    const std::string reason = std::make_error_code(std::errc::is_a_directory).message();
#endif
    t.dialogs.expect(QStringLiteral("The result of this exam could not be saved.\n"
                                    "Cannot open the results file \"%1\": %2")
                         .arg(QString::fromStdString((t.folder() / "tkLib.dll").string()),
                              QString::fromStdString(reason)));
    drive::click(run.Label11);
    EXPECT_TRUE(run.Label12.isVisible());
    EXPECT_EQ(run.lblMark.caption(), QStringLiteral("10"));
    EXPECT_TRUE(std::filesystem::is_directory(t.folder() / "tkLib.dll"));
}

#ifndef _WIN32
// A classroom keeps one results file for all and links each pupil's folder to it.
TEST_F(ExamRunTest, AResultsFileThatIsALinkSendsTheResultToTheSharedFile) {
    t.folder().write("shared/results.dat", "");
    // The link target is relative, so it resolves against the link's own folder. The record is
    // appended to the shared file and the link stays a link.
    std::filesystem::create_symlink("shared/results.dat", t.folder() / "tkLib.dll");
    startExamen& run = startScripted("Anna", 1);
    answerRight(run, kTaskA);

    drive::click(run.Label11);

    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_EQ(run.lblMark.caption(), QStringLiteral("10"));
    EXPECT_TRUE(std::filesystem::is_symlink(t.folder() / "tkLib.dll"));
    EXPECT_EQ(t.folder().read("shared/results.dat"),
              "Anna" + blanks(16) + "10   " + "1  " + "11.12.2023  ");
}
#endif

class CommaLocaleExamRunTest : public ExamRunTest {
  protected:
    // Only the decimal separator differs from the default options.
    CommaLocaleExamRunTest() : ExamRunTest(TestAppOptions{.decimalSeparator = ","}) {}
};

TEST_F(CommaLocaleExamRunTest, TheMarkUsesTheUsersSeparator) {
    startExamen& run = startScripted("Anna", 1);
    // Two of three right gives 6.7, which shows as "6,7" on screen and in the saved record.
    answer(run, QStringLiteral("1"), product(kTaskA, 1), product(kTaskA, 2));
    drive::click(run.Label11);
    EXPECT_EQ(run.lblMark.caption(), QStringLiteral("6,7"));
    EXPECT_EQ(t.folder().read("tkLib.dll"), "Anna" + blanks(16) + "6,7  " + "1  " + "11.12.2023  ");
}

// An 18-letter name in another alphabet stays on one line above the tasks and in the result.
struct NameCase {
    const char* name;
    const char* pupil;
};

// The fixture is not ExamRunTest; each case builds its own TestApp with the name given before
// loading.
class ExamRunNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExamRunNameTest, StaysOnOneLineAboveTheTasksAndInTheResult) {
    TestApp t;
    scriptFirstTask(t.random, kTaskA);
    startExamen& run = startRun(t, 1, GetParam().pupil);
    // Checked once above the tasks in Label8 and again after the last task in Label13.
    EXPECT_TRUE(showsOnOneLine(run.Label8)) << run.Label8.caption().toStdString();
    answerRight(run, kTaskA);
    drive::click(run.Label11);
    ASSERT_TRUE(run.Label13.isVisible());
    EXPECT_TRUE(showsOnOneLine(run.Label13)) << run.Label13.caption().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Alphabets, ExamRunNameTest,
                         ::testing::Values(NameCase{"Latin", "Alexandra Johanson"},
                                           NameCase{"Cyrillic", "Александра Петрова"},
                                           NameCase{"CyrillicHyphenated", "Пётр Ёлкин-Щукин"},
                                           NameCase{"Greek", "Αλεξάνδρα Παπαδάκη"}),
                         CaseName());

}  // namespace

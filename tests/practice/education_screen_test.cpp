// The Education screen: products revealed at the learn-time pace, new sets, the pause, leaving.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms/label_buttons.h"
#include "practice/education_screen.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

// The resting fill of the hot areas Shape7 and Shape8; the hover test expects it back once the
// pointer is on bare window.
const QColor kCyan{0, 255, 255};
// Written into the product labels between two seconds, so a rewrite with the same value shows.
const QString kUntouched = QStringLiteral("#");
// The figure whose table open() drills: each row's left factor is this figure, and the right
// factors come from the queued digits, so the set drawn from 5, 6, 8 reads 7 5, 7 6, 7 8.
constexpr int kFigure = 7;

// The parent folder is created first, as the stream only opens a file in a folder that exists; the
// value is written as a quoted string, so text that is no number can be written just as well.
void writeLearnTime(TestApp& t, const std::string& seconds) {
    std::filesystem::create_directories(t.registryFile().parent_path());
    std::ofstream(t.registryFile()) << "Windows Registry Editor Version 5.00\n\n"
                                       "[HKEY_CURRENT_USER\\software\\Pelorin]\n"
                                       "\"Learn_Time\"=\""
                                    << seconds << "\"\n";
}

// Always Timer1 to Timer4 in this order, so runningStates lines up with the expected vectors, such
// as Timer1 stopped after its first four seconds.
std::vector<Timer*> timersOf(Form2& screen) {
    return {&screen.Timer1, &screen.Timer2, &screen.Timer3, &screen.Timer4};
}

std::vector<bool> runningStates(Form2& screen) {
    std::vector<bool> running;
    for (const Timer* timer : timersOf(screen)) {
        running.push_back(timer->enabled());
    }
    return running;
}

// Six labels in row pairs: row r multiplies factors 2r and 2r+1, the pairing noteSecond relies on.
QStringList factorTexts(const Form2& screen) {
    return {screen.Label1.caption(), screen.Label2.caption(), screen.Label3.caption(),
            screen.Label4.caption(), screen.Label5.caption(), screen.Label6.caption()};
}

// isVisibleTo the screen reads the banner's own shown state, apart from whether the window itself
// is on view.
bool bannerShown(const Form2& screen) {
    return screen.Label12.isVisibleTo(&screen);
}

class EducationTest : public ::testing::Test {
  protected:
    // The Tests screen, loaded for its picture, draws a set of its own before ours.
    Form2& open(const std::string& learnTime) {
        // The run's clock and random draws are set up before the screen loads, as load already
        // reads the learn time and draws a set.
        writeLearnTime(t, learnTime);
        t->module1.CurrentFigure = kFigure;
        t.random.appendDigits({2, 3, 4});  // the Tests screen's set
        t.random.appendDigits({5, 6, 8});  // the set shown at load
        t.random.appendDigits({9, 2, 3});  // the next sets
        t.random.appendDigits({4, 5, 6});
        t.random.appendDigits({8, 9, 2});
        // The menu is up first, as when Education is picked from it; the load test compares the
        // screen's icon with the menu's and the close tests expect the menu back.
        t->forms.get<Form5>().show();
        Form2& screen = t->forms.get<Form2>();
        screen.show();
        // Lets load-time events finish before a test reads captions or timers.
        drive::settle();
        return screen;
    }

    using Action = std::function<void(Form2&)>;

    // Advances the clock second by second up to lastSecond and notes what a person would see
    // change in each second: a product written (or rewritten), the products cleared, a new set,
    // the banner. The actions run at the end of their second.
    std::vector<std::string> runTimeline(Form2& screen, int lastSecond,
                                         const std::multimap<int, Action>& actions) {
        std::vector<std::string> seen;
        // The starting set and banner, so only changes after load are noted.
        QStringList factors = factorTexts(screen);
        bool banner = bannerShown(screen);
        // Every product reads "#" before the first second, so any write in that second shows.
        markUntouched(screen);
        for (int second = 1; second <= lastSecond; ++second) {
            // Fires every timer due within this second before anything is read.
            t.clock.advance(1000);
            // Noted before the actions, so a product an action writes at once is marked untouched
            // again below and never noted; the timers' own writes are what count.
            noteSecond(screen, second, factors, seen);
            // Several actions may share a second; a multimap keeps equal keys in insertion order,
            // so two presses in second 4 run one after the other.
            const auto [first, last] = actions.equal_range(second);
            for (auto action = first; action != last; ++action) {
                action->second(screen);
            }
            // Checked after the actions, so a pause pressed in second 7 is noted at 7; two presses
            // in the same second leave the banner as it was and note nothing.
            if (bannerShown(screen) != banner) {
                banner = !banner;
                seen.push_back(std::to_string(second) +
                               (banner ? " PAUSE shown" : " PAUSE hidden"));
            }
            markUntouched(screen);
        }
        return seen;
    }

    static void pressP(Form2& screen) { drive::key(screen, Qt::Key_P); }

    TestApp t;

  private:
    // Rows 1 to 3 in order, matching the factor pairs.
    static std::vector<Label*> products(Form2& screen) {
        return {&screen.Label7, &screen.Label8, &screen.Label9};
    }

    static void markUntouched(Form2& screen) {
        for (Label* product : products(screen)) {
            product->setCaption(kUntouched);
        }
    }

    static void noteSecond(Form2& screen, int second, QStringList& factors,
                           std::vector<std::string>& seen) {
        const std::string at = std::to_string(second);
        // Taken in before the rows are checked, so a new set's rows are judged against its own
        // factors.
        if (factorTexts(screen) != factors) {
            factors = factorTexts(screen);
            seen.push_back(at + " new set");
        }
        const std::vector<Label*> rows = products(screen);
        // All three emptied in the same second: noted once as a clearing and no row checks follow,
        // since "#" is never empty.
        if (std::all_of(rows.begin(), rows.end(),
                        [](Label* p) { return p->caption().isEmpty(); })) {
            seen.push_back(at + " products cleared");
            return;
        }
        for (int row = 0; row < 3; ++row) {
            const QString text = rows[static_cast<std::size_t>(row)]->caption();
            // Row 1 of the set 7 5 expects 35; a caption equal to it is noted as the row, any
            // other written text with what it shows, and "#" not at all.
            const int expected = factors[2 * row].toInt() * factors[2 * row + 1].toInt();
            if (text == QString::number(expected)) {
                seen.push_back(at + " row " + std::to_string(row + 1));
            } else if (text != kUntouched) {
                seen.push_back(at + " row " + std::to_string(row + 1) + " shows " +
                               text.toStdString());
            }
        }
    }
};

TEST_F(EducationTest, LoadTakesTheMenuFrameAndTheTestsScreensPictureAndShowsASet) {
    Form2& screen = open("3");
    const Form5& menu = t->forms.get<Form5>();
    EXPECT_EQ(screen.caption(), "Pelorin - Education");
    EXPECT_EQ(screen.icon().cacheKey(), menu.icon().cacheKey());
    // The Tests screen is loaded for its picture but never shown.
    ASSERT_TRUE(t->forms.isLoaded<Form1>());
    EXPECT_FALSE(t->forms.get<Form1>().isVisible());
    EXPECT_FALSE(t->forms.get<Options>().isVisible());
    ASSERT_FALSE(screen.picture().isNull());
    EXPECT_EQ(screen.picture().toImage(), t->forms.get<Form1>().picture().toImage());

    EXPECT_EQ(t->module1.PaceSeconds, 3);
    // The Tests screen took 2, 3, 4, so this set is built from 5, 6, 8.
    EXPECT_EQ(factorTexts(screen), QStringList({"7", "5", "7", "6", "7", "8"}));
    EXPECT_TRUE(screen.Label7.caption().isEmpty());
    EXPECT_TRUE(screen.Label9.caption().isEmpty());
    EXPECT_FALSE(bannerShown(screen));
    // Reseeded after the Tests screen's draws and before its own.
    EXPECT_EQ(t.random.seedMarks(), (std::vector<std::size_t>{0, 3}));
    // Three draws for each screen's set.
    EXPECT_EQ(t.random.drawCount(), 6U);
}

struct PaceCase {
    std::string learnTime;
    int lastSecond;
    std::vector<std::string> expected;
};

class EducationPaceTest : public EducationTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(EducationPaceTest, ProductsFollowThePaceAndANewSetComesAfterTheFourth) {
    Form2& screen = open(GetParam().learnTime);
    EXPECT_EQ(runTimeline(screen, GetParam().lastSecond, {}), GetParam().expected);
}

// At pace p the rows come at p, 2p and 3p, a new set with cleared products at 4p and row 1 again
// at 5p; at 9 seconds that is 9, 18, 27, 36, 45.
INSTANTIATE_TEST_SUITE_P(
    Paces, EducationPaceTest,
    ::testing::Values(PaceCase{"1",
                               5,
                               {"1 row 1", "2 row 2", "3 row 3", "4 new set", "4 products cleared",
                                "5 row 1"}},
                      PaceCase{"9",
                               45,
                               {"9 row 1", "18 row 2", "27 row 3", "36 new set",
                                "36 products cleared", "45 row 1"}},
                      PaceCase{"10",
                               50,
                               {"10 row 1", "20 row 2", "30 row 3", "40 new set",
                                "40 products cleared", "50 row 1"}}),
    [](const ::testing::TestParamInfo<PaceCase>& param) {
        return "Seconds" + param.param.learnTime;
    });

// While paused the timers run inverted, so rows 1 and 2 are rewritten at 10 and 13 under the
// banner; resuming at 20 starts the cycle over, row 1 at 23 and a new set at 32.
TEST_F(EducationTest, PauseAtSevenResumeAtTwentyRewritesAndRetimesTheCycle) {
    Form2& screen = open("3");
    const auto seen = runTimeline(screen, 35, {{7, pressP}, {20, pressP}});
    EXPECT_EQ(seen, (std::vector<std::string>{"3 row 1", "6 row 2", "7 PAUSE shown", "10 row 1",
                                              "13 row 2", "20 PAUSE hidden", "23 row 1", "26 row 2",
                                              "29 row 3", "32 new set", "32 products cleared",
                                              "35 row 1"}));
}

// Resumed at 8, the cycle goes on from row 3, three paces after the resume at 17, then a new set
// three seconds later at 20.
TEST_F(EducationTest, PauseAtSevenResumeAtEightBringsRowThreeAtSeventeen) {
    Form2& screen = open("3");
    const auto seen = runTimeline(screen, 23, {{7, pressP}, {8, pressP}});
    EXPECT_EQ(seen, (std::vector<std::string>{"3 row 1", "6 row 2", "7 PAUSE shown",
                                              "8 PAUSE hidden", "17 row 3", "20 new set",
                                              "20 products cleared", "23 row 1"}));
}

// Both presses fall in second 4, so the banner never shows; the rest is timed from 4: row 2 at 10,
// row 3 at 13, a new set at 16.
TEST_F(EducationTest, PTwiceAtOnceKeepsTheSetAndTimesTheRestFromTheSecondPress) {
    Form2& screen = open("3");
    const auto seen = runTimeline(screen, 16, {{4, pressP}, {4, pressP}});
    EXPECT_EQ(seen, (std::vector<std::string>{"3 row 1", "10 row 2", "13 row 3", "16 new set",
                                              "16 products cleared"}));
}

struct ToggleWay {
    const char* name;
    std::function<void(Form2&)> toggle;
};

class EducationToggleTest : public EducationTest,
                            public ::testing::WithParamInterface<ToggleWay> {};

TEST_P(EducationToggleTest, InvertsEveryTimerAndTheBanner) {
    Form2& screen = open("3");
    t.clock.advance(4000);  // Timer1 has fired and stopped
    // After four seconds at pace 3 only Timer1 has stopped.
    const std::vector<bool> before{false, true, true, true};
    ASSERT_EQ(runningStates(screen), before);

    GetParam().toggle(screen);
    // Each timer flips, including Timer1, which now runs.
    EXPECT_EQ(runningStates(screen), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(bannerShown(screen));
    // The button's word stays "Pause" both paused and running.
    EXPECT_EQ(screen.Label11.caption(), "Pause");

    GetParam().toggle(screen);
    EXPECT_EQ(runningStates(screen), (std::vector<bool>{false, true, true, true}));
    EXPECT_FALSE(bannerShown(screen));
    EXPECT_EQ(screen.Label11.caption(), "Pause");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EducationToggleTest,
    ::testing::Values(
        ToggleWay{"KeyP", [](Form2& s) { drive::key(s, Qt::Key_P); }},
        ToggleWay{"ShiftP", [](Form2& s) { drive::key(s, Qt::Key_P, Qt::ShiftModifier); }},
        ToggleWay{"ClickOnPause", [](Form2& s) { drive::click(s.Label11); }},
        ToggleWay{"DoubleClickOnPause", [](Form2& s) { drive::doubleClick(s.Label11); }},
        ToggleWay{"DoubleClickOnHotArea", [](Form2& s) { drive::doubleClick(s, 2600, 5500); }},
        // Inside the hot area, beside the word.
        ToggleWay{"RightPressOnHotArea",
                  [](Form2& s) {
                      drive::press(s, 2600, 5500, Qt::RightButton);
                      drive::release(s, 2600, 5500, Qt::RightButton);
                  }},
        ToggleWay{"MiddlePressOnHotArea",
                  [](Form2& s) {
                      drive::press(s, 4050, 6200, Qt::MiddleButton);
                      drive::release(s, 4050, 6200, Qt::MiddleButton);
                  }}),
    [](const ::testing::TestParamInfo<ToggleWay>& param) { return std::string(param.param.name); });

// The points lie on the left, right, top and bottom edges of the pause area; none pauses, so a
// press exactly on an edge counts as outside.
TEST_F(EducationTest, PressOnTheBorderOfThePauseHotAreaDoesNothing) {
    Form2& screen = open("3");
    for (const auto& [x, y] : {std::pair{2535.0f, 5800.0f}, std::pair{4110.0f, 5800.0f},
                               std::pair{3000.0f, 5460.0f}, std::pair{3000.0f, 6255.0f}}) {
        drive::press(screen, x, y);
        drive::release(screen, x, y);
    }
    EXPECT_FALSE(bannerShown(screen));
    // All four timers run from load, unlike the toggle test's state after four seconds.
    EXPECT_EQ(runningStates(screen), (std::vector<bool>{true, true, true, true}));
}

TEST_F(EducationTest, HoverLightsTheHotAreaUnderThePointer) {
    Form2& screen = open("3");
    drive::move(screen, 2300, 5300);  // so the next move is a move wherever the last test left off
    drive::move(screen, 300, 5500);
    EXPECT_EQ(screen.Shape7.fillColor(), kHoverFill);
    EXPECT_EQ(screen.mousePointer(), Form::Pointer::Custom);
    drive::move(screen, 2600, 5500);
    EXPECT_EQ(screen.Shape8.fillColor(), kHoverFill);
    drive::move(screen, 2300, 5300);  // bare window between the rows and the buttons
    EXPECT_EQ(screen.Shape7.fillColor(), kCyan);
    EXPECT_EQ(screen.Shape8.fillColor(), kCyan);
    EXPECT_EQ(screen.mousePointer(), Form::Pointer::Arrow);
}

TEST_F(EducationTest, CancelOnTheCloseQuestionLeavesThePausedCycleAsItWas) {
    Form2& screen = open("3");
    const auto askAndCancel = [this](Form2& s) {
        t.dialogs.expect("Are you sure you want exit to menu?", MsgResult::Cancel);
        drive::press(s, 300, 5500);  // the Menu hot area, beside the word
        drive::release(s, 300, 5500);
    };
    // Cancelling at 12, while paused, changes nothing: the timeline matches the pause-at-seven
    // test up to 32.
    const auto seen = runTimeline(screen, 32, {{7, pressP}, {12, askAndCancel}, {20, pressP}});
    EXPECT_EQ(seen, (std::vector<std::string>{"3 row 1", "6 row 2", "7 PAUSE shown", "10 row 1",
                                              "13 row 2", "20 PAUSE hidden", "23 row 1", "26 row 2",
                                              "29 row 3", "32 new set", "32 products cleared"}));
    // Exactly one question, titled with the screen's caption, with OK and Cancel and no icon.
    ASSERT_EQ(t.dialogs.shown().size(), 1U);
    EXPECT_EQ(t.dialogs.shown()[0].title, "Pelorin - Education");
    EXPECT_EQ(t.dialogs.shown()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(t.dialogs.shown()[0].icon, MsgIcon::None);
    EXPECT_TRUE(t->forms.isLoaded<Form2>());
}

struct CloseWay {
    const char* name;
    std::function<void(Form2&, Form5&)> close;
};

class EducationCloseTest : public EducationTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(EducationCloseTest, OkShowsTheMenuAndStopsTheCycle) {
    Form2& screen = open("3");
    // Hidden first, so a visible menu afterwards shows that the close brought it back.
    t->forms.get<Form5>().hide();
    t.dialogs.expect("Are you sure you want exit to menu?", MsgResult::Ok);
    GetParam().close(screen, t->forms.get<Form5>());
    drive::settle();
    EXPECT_FALSE(t->forms.isLoaded<Form2>());
    EXPECT_TRUE(t->forms.get<Form5>().isVisible());
    // No timer of the cycle may go on once the screen is unloaded.
    EXPECT_EQ(t.clock.runningTimers(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EducationCloseTest,
    ::testing::Values(CloseWay{"ClickOnMenu", [](Form2& s, Form5&) { drive::click(s.Label10); }},
                      CloseWay{"RightPressOnHotArea",
                               // acts on the press; the release lands on the menu shown instead
                               [](Form2& s, Form5& menu) {
                                   drive::press(s, 300, 5500, Qt::RightButton);
                                   drive::release(menu, 4000, 1000, Qt::RightButton);
                               }},
                      CloseWay{"CloseBox", [](Form2& s, Form5&) { drive::closeBox(s); }}),
    [](const ::testing::TestParamInfo<CloseWay>& param) { return std::string(param.param.name); });

TEST_F(EducationTest, ReopeningLoadsAFreshSetWithTheLearnTimeThenInForce) {
    Form2& screen = open("3");
    t.dialogs.expect("Are you sure you want exit to menu?", MsgResult::Ok);
    drive::click(screen.Label10);
    drive::settle();
    // The Options field's value outweighs the "3" written to the registry, as the pace of 1 below
    // shows.
    t->forms.get<Options>().Text3.setText(QStringLiteral("1"));

    Form2& again = t->forms.get<Form2>();
    again.show();
    drive::settle();
    EXPECT_EQ(t->module1.PaceSeconds, 1);
    // The next queued digits 9, 2, 3 make the fresh set.
    EXPECT_EQ(factorTexts(again), QStringList({"7", "9", "7", "2", "7", "3"}));
    // One seed at the first load's Tests screen, one for the first Education load, one for this
    // reload.
    EXPECT_EQ(t.random.seedCount(), 3U);
    EXPECT_EQ(runTimeline(again, 4, {}),
              (std::vector<std::string>{"1 row 1", "2 row 2", "3 row 3", "4 new set",
                                        "4 products cleared"}));
}

// For the whole table a set never shows one example twice: a draw that does is drawn again.
TEST_F(EducationTest, AWholeTableSetNeverRepeatsAnExample) {
    writeLearnTime(t, "3");
    // Figure 0 is the whole table, so both factors of every row are drawn.
    t->module1.CurrentFigure = 0;
    t.random.appendDigits({2, 3, 4, 5, 6, 7});  // the Tests screen's set
    // 2 x 3 drawn for rows 1 and 2, so this set is thrown away and the next six digits are used.
    t.random.appendDigits({2, 3, 2, 3, 4, 5});  // 2 x 3 in rows 1 and 2
    t.random.appendDigits({5, 6, 7, 8, 9, 2});
    t->forms.get<Form5>().show();
    Form2& screen = t->forms.get<Form2>();
    screen.show();
    drive::settle();
    EXPECT_EQ(factorTexts(screen), QStringList({"5", "6", "7", "8", "9", "2"}));
}

TEST_F(EducationTest, LearnTimeThatIsNoNumberLeavesTheScreenAsLaidOutAndStill) {
    // Set before open, so the field's "three" is in force rather than the "3" that open() writes.
    t->forms.get<Options>().Text3.setText(QStringLiteral("three"));
    Form2& screen = open("3");
    // No set is drawn; these are the captions as the screen is laid out, and no timer starts.
    EXPECT_EQ(factorTexts(screen), QStringList({"5", "5", "6", "2", "8", "7"}));
    EXPECT_EQ(runningStates(screen), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(t.random.seedCount(), 1U);  // only the Tests screen's
    // A minute later nothing has moved and no question was shown.
    t.clock.advance(60000);
    EXPECT_EQ(factorTexts(screen), QStringList({"5", "5", "6", "2", "8", "7"}));
    EXPECT_TRUE(screen.Label7.caption().isEmpty());
    EXPECT_TRUE(screen.Label9.caption().isEmpty());
    EXPECT_TRUE(t.dialogs.shown().empty());
}

}  // namespace

// Which presses are repeats of a key held down: Qt's mark, unless the key was let go in between
// where the release itself went astray (a window closed by the key's press).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <optional>
#include <vector>

#include "forms/key_repeats.h"
#include "support/case_name.h"

namespace {

// A widget that asks, on each press it is given, whether it is a repeat; it passes every key
// on to its parent, as a control passes the keys it does not use to its window.
class Asker : public QWidget {
  public:
    Asker(const KeyRepeats& repeats, QWidget* parent) : QWidget(parent), repeats_(repeats) {}
    std::vector<bool> answers;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        answers.push_back(repeats_.isRepeat(*event));
        event->ignore();
    }

  private:
    const KeyRepeats& repeats_;
};

enum class Step {
    Press,
    RepeatedPress,
    Release,
    RepeatedRelease,
    SystemSaysUp,
    SystemSaysDown,
    TwoSecondsPass
};

struct RepeatCase {
    const char* name;
    std::optional<bool> systemKnows;  // whether the system can tell a key's state at all
    std::vector<Step> steps;          // before the last press, which Qt marks repeated
    bool lastIsRepeat;
};

class KeyRepeatsTest : public ::testing::TestWithParam<RepeatCase> {};

void send(QWidget& to, QEvent::Type type, bool repeated, quint64 now) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeated);
    key.setTimestamp(now);
    QCoreApplication::sendEvent(&to, &key);
}

TEST_P(KeyRepeatsTest, APressIsARepeatOnlyWhileTheKeyIsHeld) {
    const RepeatCase& c = GetParam();
    bool down = true;
    KeyRepeats repeats([&](int) -> std::optional<bool> {
        return c.systemKnows ? std::optional<bool>(down) : std::nullopt;
    });
    QWidget window;
    Asker& control = *new Asker(repeats, &window);
    quint64 now = 100000;  // event time, in milliseconds; a held key repeats every 30
    for (const Step step : c.steps) {
        switch (step) {
            case Step::Press:
            case Step::RepeatedPress:
                send(control, QEvent::KeyPress, step == Step::RepeatedPress, now += 30);
                break;
            case Step::Release:
            case Step::RepeatedRelease:
                send(control, QEvent::KeyRelease, step == Step::RepeatedRelease, now += 30);
                break;
            case Step::TwoSecondsPass:
                now += 2000;
                break;
            case Step::SystemSaysUp:
            case Step::SystemSaysDown:
                down = step == Step::SystemSaysDown;
                QTest::qWait(100);  // the program looks at the key now and then
                down = true;        // pressed again, for the last press
                break;
        }
    }
    control.answers.clear();
    send(control, QEvent::KeyPress, true, now += 30);
    ASSERT_EQ(control.answers.size(), 1u);
    EXPECT_EQ(control.answers.front(), c.lastIsRepeat);
}

const RepeatCase kRepeatCases[] = {
    {"HeldDown", true, {Step::Press}, true},
    {"HeldDownSomeTime", true, {Step::Press, Step::RepeatedPress, Step::SystemSaysDown}, true},
    {"HeldThroughRepeatedReleases",
     std::nullopt,
     {Step::Press, Step::RepeatedRelease, Step::RepeatedPress, Step::RepeatedRelease},
     true},
    {"LetGoWithItsRelease", std::nullopt, {Step::Press, Step::Release}, false},
    {"ReleaseLostButSeenUp", true, {Step::Press, Step::SystemSaysUp}, false},
    {"ReleaseLostAfterRepeatsButSeenUp",
     true,
     {Step::Press, Step::RepeatedPress, Step::SystemSaysUp},
     false},
    {"ReleaseLostAndNoWayToTell", std::nullopt, {Step::Press, Step::SystemSaysUp}, true},
    {"NeverPressedBefore", true, {}, false},
    // Wine keeps a key down whose release went to a closed window.
    {"ReleaseLostAndTheSystemWrongLongAfter", true, {Step::Press, Step::TwoSecondsPass}, false},
    {"ReleaseLostAndNoWayToTellLongAfter",
     std::nullopt,
     {Step::Press, Step::TwoSecondsPass},
     false},
    {"HeldLongRepeatingAllTheWhile",
     true,
     {Step::Press, Step::RepeatedPress, Step::RepeatedPress, Step::RepeatedPress},
     true},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyRepeatsTest, ::testing::ValuesIn(kRepeatCases), CaseName());

// A key a control passes on reaches its window as the same press: both get the same answer.
TEST(KeyRepeatsPassedOnTest, TheWindowGetsTheControlsAnswer) {
    bool down = true;
    KeyRepeats repeats([&](int) -> std::optional<bool> { return down; });
    Asker window(repeats, nullptr);
    Asker& control = *new Asker(repeats, &window);
    send(control, QEvent::KeyPress, false, 1000);
    send(control, QEvent::KeyPress, true, 1030);
    down = false;
    QTest::qWait(100);
    down = true;
    send(control, QEvent::KeyPress, true, 1060);
    EXPECT_EQ(control.answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(window.answers, control.answers);
}

// Each press reaches the window system's window before the focused widget, as another event:
// that first sighting does not make the key seem held at the widget's. A fresh press Qt marks
// repeated (Wine does so after a release went astray) is no repeat.
TEST(KeyRepeatsWindowTest, ThePressSeenByTheWindowSystemsWindowDoesNotCount) {
    KeyRepeats repeats([](int) -> std::optional<bool> { return true; });
    QObject systemWindow;
    Asker control(repeats, nullptr);
    QKeyEvent atWindow(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    atWindow.setTimestamp(5000);
    QCoreApplication::sendEvent(&systemWindow, &atWindow);
    send(control, QEvent::KeyPress, true, 5000);
    EXPECT_EQ(control.answers, std::vector<bool>{false});
}

}  // namespace

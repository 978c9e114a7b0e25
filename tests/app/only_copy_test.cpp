// A start of the program and the copy already running: the start goes on, ends quietly once
// the running copy has come forward, or tells the user that it did not.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "app/run_program.h"
#include "platform/single_instance.h"
#include "platform/single_instance_support.h"
#include "support/scripted_dialogs.h"

namespace {

using OnlyCopyTest = SingleInstanceTest;

TEST_F(OnlyCopyTest, TheFirstStartGoesOnWithoutAWord) {
    SingleInstance start(folder());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(startsAsOnlyCopy(start, dialogs));
    EXPECT_TRUE(start.isHeld());
    EXPECT_TRUE(dialogs.shown().empty());
}

// An empty lock, as a start killed between Qt making it and filling it leaves it.
TEST_F(OnlyCopyTest, ALockThatCannotBeReadLetsTheStartGoOn) {
    ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), ""));
    SingleInstance start(folder());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(startsAsOnlyCopy(start, dialogs));
    EXPECT_TRUE(start.isHeld());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(OnlyCopyTest, AStartWhoseKnockIsAnsweredEndsWithoutAWord) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    int knocks = 0;
    ASSERT_TRUE(running.listen([&knocks] { ++knocks; }));
    SingleInstance later(folder());
    ScriptedDialogs dialogs;
    EXPECT_FALSE(whileRunning([&later, &dialogs] { return startsAsOnlyCopy(later, dialogs); }));
    EXPECT_EQ(knocks, 1);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The running copy holds the lock but does not answer (hung, or not listening): the start ends,
// and says why in a message box, since a start from the desktop has nowhere else to say it.
TEST_F(OnlyCopyTest, AStartWhoseKnockGoesUnansweredSaysSoInAMessageBox) {
    SingleInstance running(folder());
    ASSERT_TRUE(running.tryAcquire());
    SingleInstance later(folder());
    ScriptedDialogs dialogs;
    dialogs.expect(kNoAnswerText);
    EXPECT_FALSE(startsAsOnlyCopy(later, dialogs, 300));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(dialogs.shown()[0].title, kApplicationTitle);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(running.isHeld()) << "the running copy is left alone";
}

// Without a folder of the user's alone for the lock the start goes on, and says why in a message
// box as well: a start from the desktop shows nothing of what is written on stderr.
TEST(StartWithoutTheCheckTest, SaysWhyInAMessageBox) {
    const QString problem = QStringLiteral("cannot use /tmp/pelorin-1000: it is a symbolic link");
    ScriptedDialogs dialogs;
    dialogs.expect(kNoCheckText.arg(problem));
    startsWithoutTheCheck(problem, dialogs);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(problem));
    EXPECT_EQ(dialogs.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(dialogs.allAnswered());
}

}  // namespace

// What the screen runtime tells a screen reader, each rule shown on a small form of its own:
// announcements spoken once the event is over, together and in order, only by an active window,
// without a pixel of the screen changed; a box's GotFocus after the reader heard of the focus;
// new captions of a focused label or a shown window announced; the focus a window opens with.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "forms/accessibility.h"
#include "forms/controls.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/screen_reader_log.h"
#include "support/test_app.h"

namespace {

class ReadForm : public Form {
  public:
    explicit ReadForm(App& app)
        : Form(app, 6000, 4500),
          caption(this, QStringLiteral("Check"), {300, 300, 1500, 450}),
          box(this, QStringLiteral("56"), {3000, 300, 1500, 450}),
          other(this, QString(), {3000, 1200, 1500, 450}),
          bar(this, 1, 9, 5, {4500, 1200, 405, 450}),
          note(this, QStringLiteral("a note"), {300, 2400, 1500, 450}) {
        box.setAccessibleName(QStringLiteral("7 times 8"));
        other.setAccessibleName(QStringLiteral("6 times 2"));
        other.stepWith(bar);
        bar.onChange = [this] { other.setText(QString::number(bar.value())); };
        caption.onClick = [] {};
        setKeyboardButtons({&caption});
    }

    Label caption;
    TextBox box;
    TextBox other;
    HScrollBar bar;
    Label note;
};

class ScreenReaderRuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platformActivatesWindows()) {
            GTEST_SKIP() << kNoWindowActivation;
        }
    }

    ReadForm& shown() {
        ReadForm& form = t->forms.get<ReadForm>();
        form.show();
        drive::settle();
        return form;
    }

    TestApp t;
    ScreenReaderLog log;
};

TEST_F(ScreenReaderRuntimeTest, TheTextsOfOneEventAreSpokenTogetherOnceItIsOver) {
    ReadForm& form = shown();
    t->dispatch([&form] {
        announce(form, QStringLiteral("7 times 8: right"));
        announce(form.box, QStringLiteral("New examples: 6 times 2."));
    });
    EXPECT_TRUE(log.announcements().isEmpty()) << "spoken inside the event";
    drive::settle();
    EXPECT_EQ(log.announcements(),
              QStringList{QStringLiteral("7 times 8: right. New examples: 6 times 2.")});
}

TEST_F(ScreenReaderRuntimeTest, TheSameTextTwiceIsSpokenTwice) {
    ReadForm& form = shown();
    for (int round = 0; round < 2; ++round) {
        announce(form, QStringLiteral("Task 1 of 1"));
        drive::settle();
    }
    EXPECT_EQ(log.announcements(),
              (QStringList{QStringLiteral("Task 1 of 1."), QStringLiteral("Task 1 of 1.")}));
}

// Orca names a window as it becomes active; what the window said while opening comes after.
TEST_F(ScreenReaderRuntimeTest, AWindowSpeaksOnlyOnceItIsActive) {
    ReadForm& form = t->forms.get<ReadForm>();
    announce(form, QStringLiteral("Task 1 of 2"));
    drive::settle();
    EXPECT_TRUE(log.announcements().isEmpty()) << "spoken by a hidden window";
    form.show();
    drive::settle();
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("Task 1 of 2.")});
}

// A reader speaks for the active window only: what a screen says while a message box is in
// front of it waits until it is active again, and is then said once.
TEST_F(ScreenReaderRuntimeTest, AWindowBehindAnotherSpeaksOnceItIsActiveAgain) {
    ReadForm& form = shown();
    QWidget box;
    box.resize(200, 150);
    box.show();
    box.activateWindow();
    drive::settle();
    ASSERT_TRUE(form.isVisible());
    ASSERT_NE(QApplication::activeWindow(), &form);
    announce(form, QStringLiteral("7 times 9: not a number"));
    drive::settle();
    EXPECT_TRUE(log.announcements().isEmpty()) << "spoken behind another window";
    box.hide();
    form.activateWindow();
    drive::settle();
    form.activateWindow();
    drive::settle();
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("7 times 9: not a number.")});
}

TEST_F(ScreenReaderRuntimeTest, AScreenThatHidesAllItsControlsStillSpeaks) {
    ReadForm& form = shown();
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->hide();
    }
    announce(form, QStringLiteral("Mark 10"));
    drive::settle();
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("Mark 10.")});
}

TEST_F(ScreenReaderRuntimeTest, AnAnnouncementChangesNoPixel) {
    ReadForm& form = shown();
    const QImage before = form.grab().toImage();
    announce(form, QStringLiteral("7 times 8: right"));
    drive::settle();
    ASSERT_EQ(log.announcements().size(), 1);
    EXPECT_EQ(form.grab().toImage(), before);
    EXPECT_EQ(form.childAt(0, 0), nullptr) << "the announcer takes the mouse";
}

// Orca takes the first text change of a focused box for its focus and never says its name: the
// box's GotFocus, which may empty it, runs once the focus change is over and Qt has told the
// reader of it.
TEST_F(ScreenReaderRuntimeTest, GotFocusRunsOnceTheFocusChangeIsOver) {
    ReadForm& form = shown();
    bool ran = false;
    form.box.onGotFocus = [&] {
        ran = true;
        form.box.clear();
    };
    form.other.setFocus(Qt::OtherFocusReason);
    drive::settle();
    form.box.setFocus(Qt::BacktabFocusReason);
    EXPECT_FALSE(ran) << "GotFocus ran inside the focus change";
    EXPECT_EQ(form.box.text(), QStringLiteral("56"));
    drive::settle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form.box.text().isEmpty());
}

// Keys typed at once after a Tab, faster than the event loop comes round, land after GotFocus.
TEST_F(ScreenReaderRuntimeTest, AKeyTypedBeforeGotFocusRanWaitsForIt) {
    ReadForm& form = shown();
    int ran = 0;
    form.box.onGotFocus = [&] {
        ++ran;
        form.box.clear();
    };
    form.other.setFocus(Qt::TabFocusReason);
    drive::settle();
    form.box.setFocus(Qt::TabFocusReason);
    drive::type(form, QStringLiteral("4"));
    EXPECT_EQ(form.box.text(), QStringLiteral("4"));
    EXPECT_EQ(ran, 1);
}

TEST_F(ScreenReaderRuntimeTest, AStepByKeySpeaksTheNewValue) {
    ReadForm& form = shown();
    form.other.setFocus(Qt::TabFocusReason);
    drive::settle();
    drive::key(form, Qt::Key_Up);
    drive::key(form, Qt::Key_Down);
    drive::key(form, Qt::Key_Down);
    EXPECT_EQ(log.announcements(),
              (QStringList{QStringLiteral("6."), QStringLiteral("5."), QStringLiteral("4.")}));
}

TEST_F(ScreenReaderRuntimeTest, AFocusedLabelSpeaksItsNewCaptionAndAnUnfocusedOneDoesNot) {
    ReadForm& form = shown();
    form.note.setCaption(QStringLiteral("another note"));
    drive::settle();
    EXPECT_TRUE(log.announcements().isEmpty());
    form.caption.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &form.caption);
    form.caption.setCaption(QStringLiteral("Next"));
    drive::settle();
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("Next.")});
}

TEST_F(ScreenReaderRuntimeTest, AShownWindowSpeaksItsNewCaptionUnlessNamedOtherwise) {
    ReadForm& form = t->forms.get<ReadForm>();
    form.setCaption(QStringLiteral("2*"));  // while hidden
    form.show();
    drive::settle();
    form.setCaption(QStringLiteral("3*"));
    drive::settle();
    EXPECT_EQ(log.announcements(), QStringList{QStringLiteral("3*.")});
    form.setAccessibleName(QStringLiteral("Help: the table of 3"));
    form.setCaption(QStringLiteral("4*"));
    drive::settle();
    EXPECT_EQ(log.announcements().size(), 1) << "the window's own name did not change";
}

// Two windows alike, of labels only; the second opens with the focus on its first label.
class QuietForm : public Form {
  public:
    explicit QuietForm(App& app)
        : Form(app, 3000, 1500),
          first(this, QStringLiteral("2"), {300, 300, 900, 450}),
          second(this, QStringLiteral("3"), {1500, 300, 900, 450}) {
        first.onClick = [] {};
        second.onClick = [] {};
        setKeyboardButtons({&first, &second});
    }

    Label first;
    Label second;
};

class OpeningForm : public QuietForm {
  public:
    explicit OpeningForm(App& app) : QuietForm(app) { setOpeningFocus(first); }
};

TEST_F(ScreenReaderRuntimeTest, AWindowOpensWithItsOpeningFocusAndNoRing) {
    QuietForm& quiet = t->forms.get<QuietForm>();
    quiet.show();
    drive::settle();
    EXPECT_EQ(quiet.focusWidget(), nullptr);
    OpeningForm& opening = t->forms.get<OpeningForm>();
    opening.show();
    drive::settle();
    EXPECT_EQ(QApplication::focusWidget(), &opening.first);
    EXPECT_TRUE(log.focused().contains(QStringLiteral("2")));
    EXPECT_EQ(opening.grab().toImage(), quiet.grab().toImage()) << "a ring shows";
    drive::key(opening, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &opening.second) << "Tab goes on from there";
}

TEST(ScreenReaderTreeTest, ALabelReadWithAnotherIsPassedOver) {
    TestApp t;
    ReadForm& form = t->forms.get<ReadForm>();
    form.show();
    drive::settle();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&form.note)->state().invisible);
    readWithAnother(form.note);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&form.note)->state().invisible);
    EXPECT_TRUE(form.note.isVisible()) << "the label itself still shows";
}

}  // namespace

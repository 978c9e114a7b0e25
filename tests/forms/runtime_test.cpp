// The screen runtime's rules, each shown on a small form of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <vector>

#include "forms/controls.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/painted.h"
#include "support/platform_limits.h"
#include "support/test_app.h"

namespace {

// One recorded mouse call: the button code the handler received (1 for the left button and 2 for
// the right, as the tests expect) and the position it was given in twips.
struct MouseCall {
    int button;
    float x;
    float y;
};

// Every handler of this window only counts or records its call, so a test drives input and then
// reads the fields. The caption lies inside the shape, which spans 300 to 1800 by 300 to 1200
// twips, while the caption spans 450 to 1350 by 450 to 750. So a point such as 600,1050 is on the
// shape but below the caption, and 900,600 is on the caption.
class ProbeForm : public Form {
  public:
    // The timer's 1000 is the interval the timer tests count against; they switch it on themselves
    // before counting.
    explicit ProbeForm(App& app)
        : Form(app, 6000, 4500),
          shape(this, Shape::Kind::Rectangle, {300, 300, 1500, 900}),
          caption(this, QStringLiteral("Caption"), {450, 450, 900, 300}),
          box(this, QStringLiteral("at load"), {3000, 300, 1500, 450}),
          other(this, QString(), {3000, 1200, 1500, 450}),
          tick(this, QStringLiteral("Tick"), {3000, 2100, 1500, 450}),
          timer(*this, 1000, false) {
        // The field clicks counts caption clicks only, which is why the double-click cases expect
        // none on the shape.
        caption.onClick = [this] { ++clicks; };
        caption.onMouseDown = [this](int b, int, float x, float y) {
            captionDowns.push_back({b, x, y});
        };
        caption.onDblClick = [this] { ++captionDblClicks; };
        tick.onClick = [this] { ++tickClicks; };
        caption.onMouseMove = [this](int b, int, float x, float y) {
            captionMoves.push_back({b, x, y});
        };
        box.onGotFocus = [this] { ++boxGotFocus; };
        other.onGotFocus = [this] { ++otherGotFocus; };
        // Each tick appends the next number, 1, 2, 3 and so on, so the size is the tick count.
        timer.onTimer = [this] { ticks.push_back(static_cast<int>(ticks.size()) + 1); };
    }

    Shape shape;
    Label caption;
    TextBox box;
    TextBox other;
    CheckBox tick;
    Timer timer;

    int loads = 0;
    int queries = 0;
    int unloads = 0;
    // This is handed back as QueryUnload's cancel flag; when it is true, the close box leaves the
    // screen loaded and visible.
    bool cancelClose = false;
    // When this is set, Form_KeyDown zeroes the key code, and the tests show that a zeroed key
    // never reaches the focused box.
    bool swallowKeys = false;
    int clicks = 0;
    int captionDblClicks = 0;
    int formDblClicks = 0;
    int tickClicks = 0;
    int boxGotFocus = 0;
    int otherGotFocus = 0;
    std::vector<int> ticks;
    std::vector<MouseCall> moves;
    std::vector<MouseCall> downs;
    std::vector<MouseCall> captionMoves;
    std::vector<MouseCall> captionDowns;
    std::vector<int> keys;
    // This optional hook runs inside QueryUnload, before cancel is set; the End test uses it to
    // prove that no question was asked.
    std::function<void()> queried;

    using Form::setKeyPreview;

  protected:
    void Form_Load() override { ++loads; }
    // It counts first and runs the hook second, so both happen even when the close goes on.
    void Form_QueryUnload(bool& cancel) override {
        ++queries;
        if (queried) {
            queried();
        }
        cancel = cancelClose;
    }
    void Form_Unload() override { ++unloads; }
    void Form_MouseMove(int b, int, float x, float y) override { moves.push_back({b, x, y}); }
    void Form_MouseDown(int b, int, float x, float y) override { downs.push_back({b, x, y}); }
    void Form_DblClick() override { ++formDblClicks; }
    // The code arrives by reference: writing 0 here is how the window keeps a key from the
    // control.
    void Form_KeyDown(int& keyCode, int) override {
        keys.push_back(keyCode);
        if (swallowKeys) {
            keyCode = 0;
        }
    }
};

// A window with no handlers of its own, used as the other window to activate, minimise, hide or
// close.
class SecondForm : public Form {
  public:
    explicit SecondForm(App& app) : Form(app, 3000, 3000) {}
};

class RuntimeTest : public ::testing::Test {
  protected:
    TestApp t;
    // get loads the screen hidden, so it has to be shown and settled before any input is driven at
    // it.
    ProbeForm& shown() {
        ProbeForm& form = t->forms.get<ProbeForm>();
        form.show();
        drive::settle();
        return form;
    }
};

// The shape does not take the move: the window's handler gets the same twips it was driven at, and
// the caption sees nothing.
TEST_F(RuntimeTest, MovesOverAShapeReachTheWindowInTwips) {
    ProbeForm& form = shown();
    drive::move(form, 600, 1050);
    ASSERT_EQ(form.moves.size(), 1u);
    EXPECT_FLOAT_EQ(form.moves[0].x, 600);
    EXPECT_FLOAT_EQ(form.moves[0].y, 1050);
    EXPECT_TRUE(form.captionMoves.empty());
}

// A hot area with its caption on it, on a window small enough for any screen: it is never
// scrolled, so what it painted lies where its controls do.
class HotAreaForm : public Form {
  public:
    // Its caption lies within the shape's rectangle, as on ProbeForm.
    explicit HotAreaForm(App& app)
        : Form(app, 3000, 1500),
          shape(this, Shape::Kind::RoundedRectangle, {300, 300, 1500, 900}),
          caption(this, QStringLiteral("Go"), {450, 450, 900, 300}) {}

    Shape shape;
    Label caption;
};

// A hot area is set back to its colour at every rest: a new colour reaches the screen, the one
// it has already draws nothing, and nothing over it either.
TEST_F(RuntimeTest, AShapeIsDrawnAgainOnlyForANewColour) {
    // Without painted windows, nothing can be read back from the screen.
    if (!platformPaintsWindows()) {
        GTEST_SKIP() << kNoPaintedWindows;
    }
    HotAreaForm& form = t->forms.get<HotAreaForm>();
    form.show();
    // The point is a few pixels in from the shape's bottom-right corner, so it is inside the shape
    // and well off the caption, which ends at 1350,750 twips.
    const QPoint middle = form.shape.geometry().bottomRight() - QPoint(20, 10);
    const auto onScreen = [&form, middle] {
        drive::settle();
        const QImage image = paintedPicture(form);
        // The picture is in device pixels, so the logical point is scaled by its ratio before it
        // is read.
        return QColor(image.pixel(middle * image.devicePixelRatio())).rgb();
    };
    form.shape.setFillColor(QColor(255, 0, 0));
    EXPECT_EQ(onScreen(), QColor(255, 0, 0).rgb());
    // The counters start only after the first colour is on the screen, so they see only what the
    // next calls cause.
    const PaintCount count(form.shape);
    const PaintCount caption(form.caption);
    // Setting the same red again must cause no paint, neither of the shape nor of the caption over
    // it.
    form.shape.setFillColor(QColor(255, 0, 0));
    drive::settle();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(caption.paints, 0);
    form.shape.setFillColor(QColor(0, 0, 255));
    EXPECT_EQ(onScreen(), QColor(0, 0, 255).rgb());
    EXPECT_GT(count.paints, 0);
}

TEST_F(RuntimeTest, MovesOverACaptionStayWithTheCaption) {
    ProbeForm& form = shown();
    drive::move(form, 900, 600);
    EXPECT_TRUE(form.moves.empty());
    ASSERT_EQ(form.captionMoves.size(), 1u);
    // Relative to the caption: 900 - 450, 600 - 450.
    EXPECT_FLOAT_EQ(form.captionMoves[0].x, 450);
    // 600 - 450 gives the y of 150.
    EXPECT_FLOAT_EQ(form.captionMoves[0].y, 150);
}

TEST_F(RuntimeTest, APressActsOnThePressWithItsButton) {
    ProbeForm& form = shown();
    drive::press(form, 600, 1050, Qt::RightButton);
    ASSERT_EQ(form.downs.size(), 1u);
    // The right button reaches the handler as code 2.
    EXPECT_EQ(form.downs[0].button, 2);
    drive::release(form, 600, 1050, Qt::RightButton);
    // The release raises no second MouseDown.
    EXPECT_EQ(form.downs.size(), 1u);
}

TEST_F(RuntimeTest, ACaptionClicksOnReleaseOverItself) {
    ProbeForm& form = shown();
    drive::press(form.caption, 300, 150);
    EXPECT_EQ(form.clicks, 0);
    // The click comes on the release, not on the press.
    drive::release(form.caption, 300, 150);
    EXPECT_EQ(form.clicks, 1);

    drive::press(form.caption, 300, 150);
    // At 2500 twips the release is past the caption's width of 900, so no click is counted.
    drive::release(form.caption, 2500, 150);  // let go beside it
    EXPECT_EQ(form.clicks, 1);
    // A press on the caption is not passed on to the window's MouseDown.
    EXPECT_TRUE(form.downs.empty());
}

// A double-click is MouseDown, MouseUp, Click, then DblClick and MouseUp: it acts once.
struct DoubleClickCase {
    const char* name;
    bool onCaption;
    Qt::MouseButton button;
    // This is the code the handler must see for the button.
    int buttonCode;
    // The expected caption clicks: only a left double-click on the caption clicks, and it clicks
    // once. The shape has no Click counted at all.
    int clicks;
};

class DoubleClickTest : public RuntimeTest,
                        public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, ActsOnceAndRaisesOneDblClick) {
    const DoubleClickCase& c = GetParam();
    ProbeForm& form = shown();
    if (c.onCaption) {
        drive::doubleClick(form.caption, 300, 150, c.button);
    } else {
        drive::doubleClick(form, 600, 1050, c.button);
    }
    const auto& downs = c.onCaption ? form.captionDowns : form.downs;
    // Exactly one MouseDown: the second press of the double-click adds none.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, c.buttonCode);
    EXPECT_EQ(form.clicks, c.clicks);
    EXPECT_EQ(form.captionDblClicks, c.onCaption ? 1 : 0);
    EXPECT_EQ(form.formDblClicks, c.onCaption ? 0 : 1);
    // The target that was not double-clicked must not have seen the press.
    EXPECT_EQ(c.onCaption ? form.downs.size() : form.captionDowns.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"LeftOnCaption", true, Qt::LeftButton, 1, 1},
                      DoubleClickCase{"RightOnCaption", true, Qt::RightButton, 2, 0},
                      DoubleClickCase{"LeftOnShape", false, Qt::LeftButton, 1, 0},
                      DoubleClickCase{"RightOnShape", false, Qt::RightButton, 2, 0}),
    CaseName());

// A value of 1 after two presses shows that the second press did not toggle the box back.
TEST_F(RuntimeTest, ADoubleClickTogglesACheckBoxOnce) {
    ProbeForm& form = shown();
    drive::doubleClick(form.tick);
    EXPECT_EQ(form.tick.value(), 1);
    EXPECT_EQ(form.tickClicks, 1);
}

// Activating the window again restores its focus without a GotFocus; only the Tab that moves to
// the other box raises one.
TEST_F(RuntimeTest, GotFocusComesWithRealFocusMovesOnly) {
    if (!platformActivatesWindows()) {
        GTEST_SKIP() << kNoWindowActivation;
    }
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    const int first = form.boxGotFocus;
    EXPECT_GE(first, 1);

    // The second window takes the activation away, so that form.activateWindow below is a real
    // re-activation.
    SecondForm& second = t->forms.get<SecondForm>();
    second.show();
    drive::settle();
    form.activateWindow();
    drive::settle();
    EXPECT_EQ(form.boxGotFocus, first) << "re-activating the window is not a GotFocus";

    drive::key(form, Qt::Key_Tab);
    EXPECT_EQ(form.otherGotFocus, 1);
    EXPECT_EQ(form.boxGotFocus, first);
}

// What a second start of the program asks for: the screen worked in last comes forward.
TEST_F(RuntimeTest, BringingForwardRestoresTheScreenWorkedInLast) {
    if (!platformActivatesWindows()) {
        GTEST_SKIP() << kNoWindowActivation;
    }
    ProbeForm& form = shown();
    SecondForm& second = t->forms.get<SecondForm>();
    second.show();
    drive::settle();
    second.showMinimized();
    drive::settle();
    t->bringForward();
    drive::settle();
    EXPECT_FALSE(second.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &second);

    second.hide();
    drive::settle();
    t->bringForward();
    drive::settle();
    EXPECT_EQ(QApplication::activeWindow(), &form);
}

// Reading a screen through get loads it and runs Form_Load, but leaves it hidden; showing it and
// reading it again do not load it again.
TEST_F(RuntimeTest, ReadingAScreenLoadsItHiddenAndShowingDoesNotLoadAgain) {
    ProbeForm& form = t->forms.get<ProbeForm>();
    EXPECT_TRUE(t->forms.isLoaded<ProbeForm>());
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(t->forms.get<ProbeForm>().loads, 1);
}

// With cancel set, the close box asks once, unloads nothing, and the typed text survives.
TEST_F(RuntimeTest, CancelInQueryUnloadKeepsTheScreen) {
    ProbeForm& form = shown();
    form.cancelClose = true;
    form.box.setText(QStringLiteral("typed"));
    drive::closeBox(form);
    EXPECT_EQ(form.queries, 1);
    EXPECT_EQ(form.unloads, 0);
    EXPECT_TRUE(t->forms.isLoaded<ProbeForm>());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.box.text(), QStringLiteral("typed"));
}

// After the unload, get builds a new window: its own load count is 1 and the box holds the
// constructor's text, not the typed one.
TEST_F(RuntimeTest, UnloadingDiscardsTheScreenAndTheNextReferenceIsFresh) {
    ProbeForm& form = shown();
    form.box.setText(QStringLiteral("typed"));
    drive::closeBox(form);
    EXPECT_EQ(form.unloads, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(t->forms.isLoaded<ProbeForm>());

    ProbeForm& again = t->forms.get<ProbeForm>();
    EXPECT_EQ(again.loads, 1);
    EXPECT_EQ(again.box.text(), QStringLiteral("at load"));
}

// A disabled screen does not even ask QueryUnload.
TEST_F(RuntimeTest, ADisabledScreenRefusesItsCloseBox) {
    ProbeForm& form = shown();
    form.setInputEnabled(false);
    drive::closeBox(form);
    EXPECT_EQ(form.queries, 0);
    EXPECT_TRUE(t->forms.isLoaded<ProbeForm>());
}

// The caption click, the press on the shape and the typed 7 must all be lost.
TEST_F(RuntimeTest, ADisabledScreenIgnoresInputButKeepsItsLook) {
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    const QImage before = form.grab().toImage();
    form.setInputEnabled(false);
    drive::click(form.caption);
    drive::pressAt(form, 600, 1050);
    drive::type(form, QStringLiteral("7"));
    EXPECT_EQ(form.clicks, 0);
    EXPECT_TRUE(form.downs.empty());
    EXPECT_EQ(form.box.text(), QStringLiteral("at load"));
    // A disabled screen keeps its look: its picture is unchanged pixel for pixel.
    EXPECT_EQ(form.grab().toImage(), before);

    // Enabling it again brings clicks back.
    form.setInputEnabled(true);
    drive::click(form.caption);
    EXPECT_EQ(form.clicks, 1);
}

// The second press of a double-click is input as well: neither the caption nor the window may
// raise a DblClick, a Click or a MouseDown.
TEST_F(RuntimeTest, ADoubleClickOnADisabledScreenRaisesNothing) {
    ProbeForm& form = shown();
    form.setInputEnabled(false);
    drive::doubleClick(form.caption, 300, 150);
    drive::doubleClick(form, 600, 1050);
    drive::doubleClick(form.tick);
    EXPECT_EQ(form.captionDblClicks, 0);
    EXPECT_EQ(form.formDblClicks, 0);
    EXPECT_EQ(form.clicks, 0);
    EXPECT_TRUE(form.downs.empty());
    EXPECT_TRUE(form.captionDowns.empty());
    EXPECT_EQ(form.tick.value(), 0);
}

// With key preview on, the window sees the codes 65, 13 and 32 for a, Return and Space, and the
// box still gets its characters. Return adds nothing to the text, so it reads "a ".
TEST_F(RuntimeTest, KeyPreviewSeesKeysFirstAndMaySwallowThem) {
    ProbeForm& form = shown();
    form.setKeyPreview(true);
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    form.box.clear();

    drive::type(form, QStringLiteral("a"));
    drive::key(form, Qt::Key_Return);
    drive::key(form, Qt::Key_Space);
    EXPECT_EQ(form.keys, (std::vector<int>{65, 13, 32}));
    EXPECT_EQ(form.box.text(), QStringLiteral("a "));

    // Zeroing the code in Form_KeyDown keeps the b out of the box.
    form.swallowKeys = true;
    drive::type(form, QStringLiteral("b"));
    EXPECT_EQ(form.box.text(), QStringLiteral("a "));
}

// Without key preview, Form_KeyDown is never called for a key aimed at a control.
TEST_F(RuntimeTest, KeysGoStraightToControlsWithoutKeyPreview) {
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    form.box.clear();
    drive::type(form, QStringLiteral("7"));
    EXPECT_TRUE(form.keys.empty());
    EXPECT_EQ(form.box.text(), QStringLiteral("7"));
}

// The clock is the test's own, so every tick happens inside advance. Started at 0, the timer ticks
// at 1000. It is stopped at 1500 and started again at 1700, and it next ticks at 2700, a full
// interval after that start, not at 2000.
TEST_F(RuntimeTest, ATimerCountsAFullIntervalFromEveryStart) {
    ProbeForm& form = shown();
    form.timer.setEnabled(true);
    t.clock.advance(999);
    EXPECT_TRUE(form.ticks.empty());
    t.clock.advance(1);
    EXPECT_EQ(form.ticks.size(), 1u);

    t.clock.advance(500);  // 1500
    form.timer.setEnabled(false);
    t.clock.advance(200);  // 1700
    form.timer.setEnabled(true);
    t.clock.advance(999);  // 2699
    EXPECT_EQ(form.ticks.size(), 1u);
    t.clock.advance(1);  // 2700
    EXPECT_EQ(form.ticks.size(), 2u);

    t.clock.advance(400);  // 3100: a new interval restarts the count
    // Setting the interval at 3100 restarts the count, so the next tick comes at 3400.
    form.timer.setInterval(300);
    t.clock.advance(299);
    EXPECT_EQ(form.ticks.size(), 2u);
    t.clock.advance(1);
    EXPECT_EQ(form.ticks.size(), 3u);
}

// Switching on a timer that already runs does not restart it: 600 + 400 still ticks at 1000.
TEST_F(RuntimeTest, SwitchingOnARunningTimerKeepsItsCount) {
    ProbeForm& form = shown();
    form.timer.setEnabled(true);
    t.clock.advance(600);
    form.timer.setEnabled(true);
    t.clock.advance(400);
    EXPECT_EQ(form.ticks.size(), 1u);
}

// Closing the screen unloads it, so fewer timers run, and no tick follows however far the clock
// goes.
TEST_F(RuntimeTest, TimersStopWhenTheirScreenUnloads) {
    ProbeForm& form = shown();
    form.timer.setEnabled(true);
    const std::size_t before = t.clock.runningTimers();
    drive::closeBox(form);
    EXPECT_LT(t.clock.runningTimers(), before);
    t.clock.advance(5000);
    EXPECT_TRUE(form.ticks.empty());
}

// QPointer is used because End may delete the windows rather than hide them; either outcome
// passes.
TEST_F(RuntimeTest, EndClosesEveryScreenWithoutQuestionsAndStopsTheHandler) {
    ProbeForm& form = shown();
    SecondForm& second = t->forms.get<SecondForm>();
    second.show();
    const QPointer<QWidget> first(&form);
    const QPointer<QWidget> other(&second);
    bool ranOn = false;
    int questions = 0;
    form.queried = [&questions] { ++questions; };
    // End called from inside a handler does not return to it, so ranOn stays false. Neither window
    // is asked QueryUnload.
    form.caption.onClick = [&] {
        t->end();
        ranOn = true;
    };
    drive::click(form.caption);
    EXPECT_TRUE(t->ended());
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(other.isNull() || !other->isVisible());
    EXPECT_FALSE(t->forms.isLoaded<ProbeForm>());
    EXPECT_FALSE(t->forms.isLoaded<SecondForm>());
}

// The window unloads itself from its own Click; it must stay readable until that event is over,
// and is unloaded once the events settle.
TEST_F(RuntimeTest, AScreenMayUnloadItselfFromItsOwnHandler) {
    ProbeForm& form = shown();
    QString readAfterUnload;
    form.caption.onClick = [&form, &readAfterUnload] {
        form.unload();
        readAfterUnload = form.caption.text();  // the screen lives until its event is over
    };
    drive::click(form.caption);
    drive::settle();
    EXPECT_EQ(readAfterUnload, QStringLiteral("Caption"));
    EXPECT_FALSE(t->forms.isLoaded<ProbeForm>());
}

// A screen with its own controls, two label buttons (a caption over its hot area and a named
// picture) and a spin box, for the keyboard's rules.
class KeyForm : public Form {
  public:
    // The box is stepped by the bar, whose range is 1 to 9 with a value of 5. The bar hands its
    // focus straight back to the box, so Tab passes over it. The caption, the picture and Last are
    // made keyboard buttons in that order, after the window's own controls.
    explicit KeyForm(App& app)
        : Form(app, 6000, 4500),
          box(this, QStringLiteral("5"), {300, 300, 1500, 450}),
          bar(this, 1, 9, 5, {1800, 300, 405, 450}),
          other(this, QString(), {300, 1200, 1500, 450}),
          area(this, Shape::Kind::RoundedRectangle, {300, 2400, 1500, 900}),
          caption(this, QStringLiteral("Go"), {450, 2550, 900, 450}),
          picture(this, {3000, 2400, 1200, 900}),
          last(this, QStringLiteral("Last"), {4500, 2550, 900, 450}) {
        // Up and Down in the box step the bar, as UpAndDownInABoxStepItsBarAsItsArrowsDo checks.
        box.stepWith(bar);
        caption.onClick = [this] { actions.push_back(QStringLiteral("Go")); };
        last.onClick = [this] { actions.push_back(QStringLiteral("Last")); };
        picture.setAccessibleName(QStringLiteral("Picture"));
        // The press records its button and twips, so a press from the keyboard can be checked as a
        // left press at the picture's middle.
        picture.onMouseDown = [this](int b, int, float x, float y) {
            actions.push_back(QStringLiteral("picture %1 at %2,%3").arg(b).arg(x).arg(y));
        };
        bar.onGotFocus = [this] { box.setFocusTo(); };
        // This order is the order in which Tab reaches the buttons.
        setKeyboardButtons({&caption, &picture, &last});
    }

    TextBox box;
    HScrollBar bar;
    TextBox other;
    Shape area;
    Label caption;
    Image picture;
    Label last;

    std::vector<QString> actions;
    std::vector<int> keys;
    int queries = 0;
    bool swallowKeys = false;

    using Form::setKeyPreview;

  protected:
    // It always cancels, so each Escape shows only as one more query while the window stays.
    void Form_QueryUnload(bool& cancel) override {
        ++queries;
        cancel = true;
    }
    void Form_KeyDown(int& keyCode, int) override {
        keys.push_back(keyCode);
        if (swallowKeys) {
            keyCode = 0;
        }
    }
};

// A screen of label buttons only, as the main menu is.
class ButtonsOnlyForm : public Form {
  public:
    // It has no controls of its own that take the focus, so nothing has the focus until Tab.
    explicit ButtonsOnlyForm(App& app)
        : Form(app, 4500, 3000),
          first(this, QStringLiteral("One"), {300, 300, 900, 450}),
          second(this, QStringLiteral("Two"), {300, 1200, 900, 450}) {
        first.onClick = [this] { ++firstClicks; };
        second.onClick = [this] { ++secondClicks; };
        setKeyboardButtons({&first, &second});
    }

    Label first;
    Label second;
    int firstClicks = 0;
    int secondClicks = 0;
    std::vector<int> keys;

  protected:
    void Form_KeyDown(int& keyCode, int) override { keys.push_back(keyCode); }
};

class KeyboardTest : public ::testing::Test {
  protected:
    TestApp t;
    KeyForm& shown() {
        KeyForm& form = t->forms.get<KeyForm>();
        form.show();
        drive::settle();
        return form;
    }
    // Each step presses Tab with the given modifiers and records where the focus went; Shift walks
    // backward.
    static std::vector<QWidget*> tabWalk(KeyForm& form, Qt::KeyboardModifiers modifiers,
                                         int steps) {
        std::vector<QWidget*> visited;
        for (int i = 0; i < steps; ++i) {
            drive::key(form, Qt::Key_Tab, modifiers);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    }
};

// From the box, Tab goes to the other box, then the three buttons, then round to the box. The bar
// and the shape are never visited.
TEST_F(KeyboardTest, TabReachesTheLabelButtonsAfterTheOwnControlsAndPassesTheSpinsBar) {
    KeyForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    const std::vector<QWidget*> forward{&form.other, &form.caption, &form.picture, &form.last,
                                        &form.box};
    EXPECT_EQ(tabWalk(form, Qt::NoModifier, 5), forward);
    const std::vector<QWidget*> back{&form.last, &form.picture, &form.caption, &form.other,
                                     &form.box};
    EXPECT_EQ(tabWalk(form, Qt::ShiftModifier, 5), back);
}

// A hidden picture and a disabled Last drop out of the round, so from the other box Tab reaches
// the caption and then the box.
TEST_F(KeyboardTest, HiddenAndDisabledButtonsAreLeftOut) {
    KeyForm& form = shown();
    form.picture.setVisible(false);
    form.last.setEnabled(false);
    ASSERT_TRUE(form.other.setFocusTo());
    drive::settle();
    const std::vector<QWidget*> forward{&form.caption, &form.box};
    EXPECT_EQ(tabWalk(form, Qt::NoModifier, 2), forward);
}

struct PressKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class PressKeyTest : public KeyboardTest, public ::testing::WithParamInterface<PressKeyCase> {};

// Pressed once, as a click on the caption, even when key preview would take the key.
TEST_P(PressKeyTest, PressesTheFocusedButtonOnce) {
    KeyForm& form = shown();
    form.setKeyPreview(true);
    ASSERT_TRUE(form.other.setFocusTo());
    drive::key(form, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &form.caption);
    drive::key(form, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(form.actions, std::vector<QString>{QStringLiteral("Go")});
    // The key was taken by the button before key preview could see it.
    EXPECT_TRUE(form.keys.empty()) << "the window saw the key as well";

    // Tab moves on to the picture; pressing it raises its MouseDown at the middle, 1200 / 2 and
    // 900 / 2.
    drive::key(form, Qt::Key_Tab);
    drive::key(form, GetParam().key, GetParam().modifiers);
    ASSERT_EQ(form.actions.size(), 2u);
    // The middle of the picture, 1200 x 900 twips, with the left button.
    EXPECT_EQ(form.actions[1], QStringLiteral("picture 1 at 600,450"));
}

INSTANTIATE_TEST_SUITE_P(Keys, PressKeyTest,
                         ::testing::Values(PressKeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                           PressKeyCase{"KeypadEnter", Qt::Key_Enter,
                                                        Qt::KeypadModifier},
                                           PressKeyCase{"Space", Qt::Key_Space, Qt::NoModifier}),
                         CaseName());

struct PreviewCase {
    const char* name;
    bool preview;
};

class ButtonKeyTest : public KeyboardTest, public ::testing::WithParamInterface<PreviewCase> {};

// On a focused button, P and Ctrl+Return press nothing. The window gets P as 80, Ctrl as 17 and
// Return as 13, once each, with key preview on or off.
TEST_P(ButtonKeyTest, OtherKeysOnAButtonReachTheWindowOnce) {
    KeyForm& form = shown();
    form.setKeyPreview(GetParam().preview);
    ASSERT_TRUE(form.other.setFocusTo());
    drive::key(form, Qt::Key_Tab);
    drive::key(form, Qt::Key_P);
    drive::key(form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.keys, (std::vector<int>{80, 17, 13})) << "P, Ctrl, then Enter";
    EXPECT_TRUE(form.actions.empty());
}

INSTANTIATE_TEST_SUITE_P(Window, ButtonKeyTest,
                         ::testing::Values(PreviewCase{"WithoutKeyPreview", false},
                                           PreviewCase{"WithKeyPreview", true}),
                         CaseName());

// Only focus that arrives by Tab draws the ring. It leaves with the focus, and focus set by code
// draws none.
TEST_F(KeyboardTest, TheRingShowsOnlyForFocusFromTheKeyboard) {
    KeyForm& form = shown();
    const QImage rest = form.caption.grab().toImage();
    ASSERT_TRUE(form.other.setFocusTo());
    drive::key(form, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &form.caption);
    EXPECT_NE(form.caption.grab().toImage(), rest) << "no ring after Tab";

    drive::key(form, Qt::Key_Tab);
    EXPECT_EQ(form.caption.grab().toImage(), rest) << "the ring stayed behind";

    form.caption.setFocus(Qt::OtherFocusReason);  // as a screen's own code moves it
    EXPECT_EQ(form.caption.grab().toImage(), rest);
}

// Another window in front for a while, a message box for example, left by a key or a click.
void comeBackFrom(QWidget& elsewhere, Form& form, bool byMouse) {
    elsewhere.show();
    elsewhere.activateWindow();
    drive::settle();
    if (byMouse) {
        drive::pressAt(elsewhere, 300, 300);
    } else {
        drive::key(elsewhere, Qt::Key_Return);
    }
    elsewhere.hide();
    form.activateWindow();
    drive::settle();
}

// What comes between the Tab that showed a ring and a look at it.
struct RingCase {
    const char* name;
    std::function<void(KeyForm&, QWidget& elsewhere)> between;
    bool ringStays;
};

// The ring survives another window left by a key. A mouse press, on this window or on the other
// one, takes it away, and a key that does not move the focus does not bring it back.
const RingCase kRingCases[] = {
    {"NothingElse", [](KeyForm&, QWidget&) {}, true},
    {"AMousePressBesideIt", [](KeyForm& f, QWidget&) { drive::pressAt(f, 5000, 4000); }, false},
    {"AKeyAfterTheMousePress",
     [](KeyForm& f, QWidget&) {
         drive::pressAt(f, 5000, 4000);
         drive::key(f, Qt::Key_P);
     },
     false},
    {"AnotherWindowLeftByAKey", [](KeyForm& f, QWidget& e) { comeBackFrom(e, f, false); }, true},
    {"AnotherWindowLeftByAClick", [](KeyForm& f, QWidget& e) { comeBackFrom(e, f, true); }, false},
};

class RingFollowsTheKeyboardTest : public KeyboardTest,
                                   public ::testing::WithParamInterface<RingCase> {};

// Activation is needed for the cases that switch windows, so the whole test is skipped where the
// platform cannot do it.
TEST_P(RingFollowsTheKeyboardTest, OnlyAKeyMovingTheFocusShowsTheRing) {
    if (!platformActivatesWindows()) {
        GTEST_SKIP() << kNoWindowActivation;
    }
    KeyForm& form = shown();
    QWidget elsewhere;
    elsewhere.resize(200, 150);
    const QImage rest = form.caption.grab().toImage();
    ASSERT_TRUE(form.other.setFocusTo());
    drive::key(form, Qt::Key_Tab);
    ASSERT_NE(form.caption.grab().toImage(), rest) << "no ring after Tab";

    GetParam().between(form, elsewhere);
    ASSERT_EQ(QApplication::focusWidget(), &form.caption);
    EXPECT_EQ(form.caption.grab().toImage() != rest, GetParam().ringStays);
}

INSTANTIATE_TEST_SUITE_P(Input, RingFollowsTheKeyboardTest, ::testing::ValuesIn(kRingCases),
                         CaseName());

// Neither clicking the caption nor pressing its hot area moves the focus off the other box or
// draws a ring.
TEST_F(KeyboardTest, AMouseUserNeverGivesAButtonTheFocus) {
    KeyForm& form = shown();
    ASSERT_TRUE(form.other.setFocusTo());
    drive::settle();
    const QImage rest = form.caption.grab().toImage();
    drive::click(form.caption);
    drive::pressAt(form, 400, 2500);  // the hot area beside the caption
    EXPECT_EQ(QApplication::focusWidget(), &form.other);
    EXPECT_EQ(form.caption.grab().toImage(), rest);
}

// A screen that has only label buttons keeps the keys itself until Tab is pressed.
TEST_F(KeyboardTest, AScreenOfButtonsOnlyKeepsTheKeysUntilTab) {
    ButtonsOnlyForm& form = t->forms.get<ButtonsOnlyForm>();
    form.show();
    drive::settle();
    EXPECT_EQ(form.focusWidget(), nullptr);
    drive::key(form, Qt::Key_Return);
    EXPECT_EQ(form.firstClicks, 0);
    EXPECT_EQ(form.keys, std::vector<int>{13});

    drive::key(form, Qt::Key_Tab);
    drive::key(form, Qt::Key_Tab);
    drive::key(form, Qt::Key_Space);
    EXPECT_EQ(form.firstClicks, 0);
    EXPECT_EQ(form.secondClicks, 1);
}

// Hiding the focused box and the only other box must not send the focus on to a label button.
TEST_F(KeyboardTest, FocusLeavingAHiddenControlDoesNotLandOnAButton) {
    KeyForm& form = shown();
    ASSERT_TRUE(form.other.setFocusTo());
    drive::settle();
    form.other.setVisible(false);
    form.box.setVisible(false);
    EXPECT_NE(QApplication::focusWidget(), &form.caption);
    EXPECT_NE(QApplication::focusWidget(), &form.last);
}

struct EscapeCase {
    const char* name;
    bool onButton;
    bool preview;
};

class EscapeTest : public KeyboardTest, public ::testing::WithParamInterface<EscapeCase> {};

// The first Escape always asks QueryUnload once and presses no button. After that, swallowing
// works only where Form_KeyDown sees Escape first: with key preview, or on a button, where keys
// reach the window. In a box without key preview, the window never sees the key, so Escape asks
// again and the count is 2.
TEST_P(EscapeTest, DoesWhatTheCloseBoxDoes) {
    KeyForm& form = shown();
    form.setKeyPreview(GetParam().preview);
    ASSERT_TRUE(form.other.setFocusTo());
    if (GetParam().onButton) {
        drive::key(form, Qt::Key_Tab);
    }
    drive::key(form, Qt::Key_Escape);
    EXPECT_EQ(form.queries, 1);
    EXPECT_TRUE(form.actions.empty());

    form.swallowKeys = true;  // a window that takes Escape for itself keeps it
    drive::key(form, Qt::Key_Escape);
    EXPECT_EQ(form.queries, GetParam().preview || GetParam().onButton ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Focus, EscapeTest,
                         ::testing::Values(EscapeCase{"InABox", false, false},
                                           EscapeCase{"InABoxWithPreview", false, true},
                                           EscapeCase{"OnAButton", true, false},
                                           EscapeCase{"OnAButtonWithPreview", true, true}),
                         CaseName());

TEST_F(KeyboardTest, UpAndDownInABoxStepItsBarAsItsArrowsDo) {
    KeyForm& form = shown();
    std::vector<int> values;
    form.bar.onChange = [&] { values.push_back(form.bar.value()); };
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    drive::key(form, Qt::Key_Up);
    drive::key(form, Qt::Key_Up);
    drive::key(form, Qt::Key_Down);
    // The bar starts at 5, so Up, Up and Down give 6, 7 and 6, and the focus stays in the box.
    EXPECT_EQ(values, (std::vector<int>{6, 7, 6}));
    EXPECT_EQ(QApplication::focusWidget(), &form.box);

    form.bar.setValue(9);
    values.clear();
    // At its maximum of 9, Up raises no Change.
    drive::key(form, Qt::Key_Up);  // the bar keeps to its range
    EXPECT_TRUE(values.empty());
}

TEST_F(KeyboardTest, AScrollBarsRightKeyRaisesAsItsRightArrowDoes) {
    KeyForm& form = shown();
    // The bar is made focusable and its hand-back is removed, so it keeps the focus for this test.
    form.bar.setFocusPolicy(Qt::StrongFocus);
    form.bar.onGotFocus = nullptr;
    form.bar.setFocus(Qt::TabFocusReason);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), &form.bar);
    drive::key(form, Qt::Key_Right);
    EXPECT_EQ(form.bar.value(), 6);
    drive::key(form, Qt::Key_Left);
    drive::key(form, Qt::Key_Left);
    // From 6, two Lefts step it down to 4.
    EXPECT_EQ(form.bar.value(), 4);
}

}  // namespace

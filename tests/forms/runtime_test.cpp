// The screen runtime's rules, each shown on a small form of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <vector>

#include "forms/controls.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

struct MouseCall {
    int button;
    float x;
    float y;
};

class ProbeForm : public Form {
  public:
    explicit ProbeForm(App& app)
        : Form(app, 6000, 4500),
          shape(this, Shape::Kind::Rectangle, {300, 300, 1500, 900}),
          caption(this, QStringLiteral("Caption"), {450, 450, 900, 300}),
          box(this, QStringLiteral("at load"), {3000, 300, 1500, 450}),
          other(this, QString(), {3000, 1200, 1500, 450}),
          tick(this, QStringLiteral("Tick"), {3000, 2100, 1500, 450}),
          timer(*this, 1000, false) {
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
    bool cancelClose = false;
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
    std::function<void()> queried;

    using Form::setKeyPreview;

  protected:
    void Form_Load() override { ++loads; }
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
    void Form_KeyDown(int& keyCode, int) override {
        keys.push_back(keyCode);
        if (swallowKeys) {
            keyCode = 0;
        }
    }
};

class SecondForm : public Form {
  public:
    explicit SecondForm(App& app) : Form(app, 3000, 3000) {}
};

class RuntimeTest : public ::testing::Test {
  protected:
    TestApp t;
    ProbeForm& shown() {
        ProbeForm& form = t->forms.get<ProbeForm>();
        form.show();
        drive::settle();
        return form;
    }
};

TEST_F(RuntimeTest, MovesOverAShapeReachTheWindowInTwips) {
    ProbeForm& form = shown();
    drive::move(form, 600, 1050);
    ASSERT_EQ(form.moves.size(), 1u);
    EXPECT_FLOAT_EQ(form.moves[0].x, 600);
    EXPECT_FLOAT_EQ(form.moves[0].y, 1050);
    EXPECT_TRUE(form.captionMoves.empty());
}

TEST_F(RuntimeTest, MovesOverACaptionStayWithTheCaption) {
    ProbeForm& form = shown();
    drive::move(form, 900, 600);
    EXPECT_TRUE(form.moves.empty());
    ASSERT_EQ(form.captionMoves.size(), 1u);
    // Relative to the caption: 900 - 450, 600 - 450.
    EXPECT_FLOAT_EQ(form.captionMoves[0].x, 450);
    EXPECT_FLOAT_EQ(form.captionMoves[0].y, 150);
}

TEST_F(RuntimeTest, APressActsOnThePressWithItsButton) {
    ProbeForm& form = shown();
    drive::press(form, 600, 1050, Qt::RightButton);
    ASSERT_EQ(form.downs.size(), 1u);
    EXPECT_EQ(form.downs[0].button, 2);
    drive::release(form, 600, 1050, Qt::RightButton);
    EXPECT_EQ(form.downs.size(), 1u);
}

TEST_F(RuntimeTest, ACaptionClicksOnReleaseOverItself) {
    ProbeForm& form = shown();
    drive::press(form.caption, 300, 150);
    EXPECT_EQ(form.clicks, 0);
    drive::release(form.caption, 300, 150);
    EXPECT_EQ(form.clicks, 1);

    drive::press(form.caption, 300, 150);
    drive::release(form.caption, 2500, 150);  // let go beside it
    EXPECT_EQ(form.clicks, 1);
    EXPECT_TRUE(form.downs.empty());
}

// A double-click is MouseDown, MouseUp, Click, then DblClick and MouseUp: it acts once.
struct DoubleClickCase {
    const char* name;
    bool onCaption;
    Qt::MouseButton button;
    int buttonCode;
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
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, c.buttonCode);
    EXPECT_EQ(form.clicks, c.clicks);
    EXPECT_EQ(form.captionDblClicks, c.onCaption ? 1 : 0);
    EXPECT_EQ(form.formDblClicks, c.onCaption ? 0 : 1);
    EXPECT_EQ(c.onCaption ? form.downs.size() : form.captionDowns.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"LeftOnCaption", true, Qt::LeftButton, 1, 1},
                      DoubleClickCase{"RightOnCaption", true, Qt::RightButton, 2, 0},
                      DoubleClickCase{"LeftOnShape", false, Qt::LeftButton, 1, 0},
                      DoubleClickCase{"RightOnShape", false, Qt::RightButton, 2, 0}),
    CaseName());

TEST_F(RuntimeTest, ADoubleClickTogglesACheckBoxOnce) {
    ProbeForm& form = shown();
    drive::doubleClick(form.tick);
    EXPECT_EQ(form.tick.value(), 1);
    EXPECT_EQ(form.tickClicks, 1);
}

TEST_F(RuntimeTest, GotFocusComesWithRealFocusMovesOnly) {
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    const int first = form.boxGotFocus;
    EXPECT_GE(first, 1);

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

TEST_F(RuntimeTest, ReadingAScreenLoadsItHiddenAndShowingDoesNotLoadAgain) {
    ProbeForm& form = t->forms.get<ProbeForm>();
    EXPECT_TRUE(t->forms.isLoaded<ProbeForm>());
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(t->forms.get<ProbeForm>().loads, 1);
}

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

TEST_F(RuntimeTest, ADisabledScreenRefusesItsCloseBox) {
    ProbeForm& form = shown();
    form.setEnabled(false);
    drive::closeBox(form);
    EXPECT_EQ(form.queries, 0);
    EXPECT_TRUE(t->forms.isLoaded<ProbeForm>());
}

TEST_F(RuntimeTest, ADisabledScreenIgnoresInputButKeepsItsLook) {
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    const QImage before = form.grab().toImage();
    form.setEnabled(false);
    drive::click(form.caption);
    drive::pressAt(form, 600, 1050);
    drive::type(form, QStringLiteral("7"));
    EXPECT_EQ(form.clicks, 0);
    EXPECT_TRUE(form.downs.empty());
    EXPECT_EQ(form.box.text(), QStringLiteral("at load"));
    EXPECT_EQ(form.grab().toImage(), before);

    form.setEnabled(true);
    drive::click(form.caption);
    EXPECT_EQ(form.clicks, 1);
}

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

    form.swallowKeys = true;
    drive::type(form, QStringLiteral("b"));
    EXPECT_EQ(form.box.text(), QStringLiteral("a "));
}

TEST_F(RuntimeTest, KeysGoStraightToControlsWithoutKeyPreview) {
    ProbeForm& form = shown();
    ASSERT_TRUE(form.box.setFocusTo());
    drive::settle();
    form.box.clear();
    drive::type(form, QStringLiteral("7"));
    EXPECT_TRUE(form.keys.empty());
    EXPECT_EQ(form.box.text(), QStringLiteral("7"));
}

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
    form.timer.setInterval(300);
    t.clock.advance(299);
    EXPECT_EQ(form.ticks.size(), 2u);
    t.clock.advance(1);
    EXPECT_EQ(form.ticks.size(), 3u);
}

TEST_F(RuntimeTest, SwitchingOnARunningTimerKeepsItsCount) {
    ProbeForm& form = shown();
    form.timer.setEnabled(true);
    t.clock.advance(600);
    form.timer.setEnabled(true);
    t.clock.advance(400);
    EXPECT_EQ(form.ticks.size(), 1u);
}

TEST_F(RuntimeTest, TimersStopWhenTheirScreenUnloads) {
    ProbeForm& form = shown();
    form.timer.setEnabled(true);
    const std::size_t before = t.clock.runningTimers();
    drive::closeBox(form);
    EXPECT_LT(t.clock.runningTimers(), before);
    t.clock.advance(5000);
    EXPECT_TRUE(form.ticks.empty());
}

TEST_F(RuntimeTest, EndClosesEveryScreenWithoutQuestionsAndStopsTheHandler) {
    ProbeForm& form = shown();
    SecondForm& second = t->forms.get<SecondForm>();
    second.show();
    const QPointer<QWidget> first(&form);
    const QPointer<QWidget> other(&second);
    bool ranOn = false;
    int questions = 0;
    form.queried = [&questions] { ++questions; };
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

}  // namespace

// The hint window: one column of the table for the figure picked with the arrows.
#include <gtest/gtest.h>

#include <QApplication>

#include "practice/hint_window.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

class HintWindowTest : public ::testing::Test {
  protected:
    frmHint& openHint() {
        frmHint& hint = t->forms.get<frmHint>();
        hint.show();
        drive::settle();
        return hint;
    }

    // Presses one arrow of the scroll bar: the left or the right end.
    static void pressArrow(frmHint& hint, bool right) {
        HScrollBar& bar = hint.HScroll1;
        const float x = right ? static_cast<float>(bar.widthTwips() - 30) : 30.0f;
        const float y = static_cast<float>(bar.heightTwips()) / 2;
        drive::press(bar, x, y);
        drive::release(bar, x, y);
    }

    static void expectColumn(frmHint& hint, int figure) {
        const QString figureText = QString::number(figure);
        EXPECT_EQ(hint.caption(), figureText + "*");
        EXPECT_EQ(hint.Label1.caption(), figureText);
        for (int row = 1; row <= 10; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(hint.l(3 * row - 2).caption(), figureText);
            EXPECT_EQ(hint.l(3 * row - 1).caption(), QString::number(row));
            EXPECT_EQ(hint.l(3 * row).caption(), QString::number(figure * row));
        }
    }

    TestApp t;
};

TEST_F(HintWindowTest, OpensWithTheDefaultColumnOfTwo) {
    frmHint& hint = openHint();
    expectColumn(hint, 2);
    EXPECT_EQ(hint.l(30).caption(), "20");
    EXPECT_EQ(hint.HScroll1.value(), 2);
}

TEST_F(HintWindowTest, FigureNineEndsWithNineTimesTenIsNinety) {
    frmHint& hint = openHint();
    hint.HScroll1.setValueChecked(9);
    EXPECT_EQ(hint.caption(), "9*");
    EXPECT_EQ(hint.l(28).caption(), "9");
    EXPECT_EQ(hint.l(29).caption(), "10");
    EXPECT_EQ(hint.l(30).caption(), "90");
    expectColumn(hint, 9);
}

TEST_F(HintWindowTest, EveryChangeRefillsTheColumnAndFocusesClose) {
    frmHint& hint = openHint();
    for (int figure : {9, 4, 5, 2}) {
        SCOPED_TRACE(figure);
        hint.HScroll1.setValueChecked(figure);
        expectColumn(hint, figure);
        EXPECT_EQ(QApplication::focusWidget(), &hint.Command1);
        hint.HScroll1.setFocus();  // so that the next change has to move the focus again
    }
}

TEST_F(HintWindowTest, ArrowsStepByOneAndStopAtTwoAndNine) {
    frmHint& hint = openHint();
    pressArrow(hint, true);
    expectColumn(hint, 3);
    for (int press = 0; press < 9; ++press) {
        pressArrow(hint, true);
    }
    expectColumn(hint, 9);
    for (int press = 0; press < 9; ++press) {
        pressArrow(hint, false);
    }
    expectColumn(hint, 2);
}

// The keyboard's arrows on the scroll bar go the way its arrow buttons go.
TEST_F(HintWindowTest, TheArrowKeysMoveTheFigureAsTheArrowButtonsDo) {
    frmHint& hint = openHint();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Up}) {
        hint.HScroll1.setFocus(Qt::TabFocusReason);
        drive::key(hint, key);
    }
    expectColumn(hint, 4);
    pressArrow(hint, true);
    expectColumn(hint, 5);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Left}) {
        hint.HScroll1.setFocus(Qt::TabFocusReason);
        drive::key(hint, key);
    }
    expectColumn(hint, 2);
}

// Each key steps the figure and leaves the focus on the bar for the next; Close takes the focus
// only from a change by the mouse or by code.
TEST_F(HintWindowTest, TheKeysStepTheFigureAndKeepTheFocusOnTheBar) {
    frmHint& hint = openHint();
    hint.HScroll1.setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        drive::key(hint, key);
        EXPECT_EQ(QApplication::focusWidget(), &hint.HScroll1);
    }
    expectColumn(hint, 4);
    pressArrow(hint, true);
    expectColumn(hint, 5);
    EXPECT_EQ(QApplication::focusWidget(), &hint.Command1);
}

TEST_F(HintWindowTest, EnterAfterAChangeClosesAndTheNextOpeningShowsTwoAgain) {
    frmHint& hint = openHint();
    hint.HScroll1.setValueChecked(7);
    drive::key(hint, Qt::Key_Return);
    EXPECT_FALSE(t->forms.isLoaded<frmHint>());
    drive::settle();

    frmHint& again = openHint();
    expectColumn(again, 2);
}

TEST_F(HintWindowTest, CloseLetGoBesideItKeepsTheWindow) {
    frmHint& hint = openHint();
    const float middleY = static_cast<float>(hint.Command1.heightTwips()) / 2;
    drive::press(hint.Command1, 300, middleY);
    drive::move(hint.Command1, 300, -600);
    drive::release(hint.Command1, 300, -600);
    drive::settle();
    EXPECT_TRUE(t->forms.isLoaded<frmHint>());
    EXPECT_TRUE(hint.isVisible());
}

}  // namespace

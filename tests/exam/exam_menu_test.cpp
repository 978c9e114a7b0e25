// The exam menu: its three label buttons, the Menu button's press and click, the close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>

#include "exam/exam_menu.h"
#include "exam/exam_setup.h"
#include "exam/results_screen.h"
#include "shell/main_menu.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/test_app.h"

namespace {

// Expected fills as the tests use them. At rest Shape3 and Shape2 are kPink and Shape1 is kGreen.
// A lit Shape3 or Shape2 turns kHover, and a lit Shape1 turns kOrange, as the hover path below
// shows.
const QColor kPink{255, 192, 192};
const QColor kGreen{192, 255, 192};
const QColor kHover{255, 128, 128};
const QColor kOrange{255, 128, 0};
// Text of the box raised by both the Menu word and the close box; each close case answers it
// through t.dialogs.expect before acting.
const QString kQuestion = QStringLiteral("Are you sure you want exit to menu?");

// Each test gets a fresh TestApp, so forms, dialogs and fills never carry over from one test to
// the next.
class ExamMenuTest : public ::testing::Test {
  protected:
    // As the main menu's Exam oval opens it.
    ExamMenuTest() {
        // The menu is shown before the exam and hidden after it, all in one dispatched call. This
        // leaves the exam screen up and the menu loaded but hidden, which the icon and visibility
        // checks rely on.
        t->dispatch([this] {
            menu().show();
            exam().show();
            menu().hide();
        });
        drive::settle();
    }

    Form5& menu() { return t->forms.get<Form5>(); }
    frmExamen& exam() { return t->forms.get<frmExamen>(); }

    // Reads the fills in Shape3, Shape2, Shape1 order as one string, so a failure shows all three
    // at once. For example, the resting state gives "#ffc0c0 #ffc0c0 #c0ffc0".
    std::string fills() {
        frmExamen& f = exam();
        return QStringLiteral("%1 %2 %3")
            .arg(f.Shape3.fillColor().name(), f.Shape2.fillColor().name(),
                 f.Shape1.fillColor().name())
            .toStdString();
    }

    // Builds the same string from expected colours in exam, results, back order, so it can be
    // compared directly with fills().
    static std::string fillsOf(const QColor& exam, const QColor& results, const QColor& back) {
        return QStringLiteral("%1 %2 %3")
            .arg(exam.name(), results.name(), back.name())
            .toStdString();
    }

    TestApp t;
};

// The icon and picture must be the menu's own pixmaps, since their cache keys match. The mouse
// icon stays empty until the first hover.
TEST_F(ExamMenuTest, TakesTheMenusLookButNotItsMouseIconAtLoad) {
    frmExamen& f = exam();
    EXPECT_EQ(f.caption(), "Pelorin - Exam");
    EXPECT_EQ(f.icon().cacheKey(), menu().icon().cacheKey());
    EXPECT_EQ(f.picture().cacheKey(), menu().picture().cacheKey());
    EXPECT_TRUE(f.mouseIcon().pixmap().isNull());
    // Position is checked only when the form has no frame and its frame fits on the screen;
    // otherwise it may have been moved. 4680 and 2355 divided by 15 give the expected top-left
    // (312, 157).
    if (f.size() == f.clientSize() && screenHolds(f.frameGeometry().size())) {  // else moved
        EXPECT_EQ(f.geometry().topLeft(), QPoint(4680 / 15, 2355 / 15));
    }
    EXPECT_EQ(fills(), fillsOf(kPink, kPink, kGreen));
}

TEST_F(ExamMenuTest, EveryHoverTakesTheMenusMouseIconAfresh) {
    frmExamen& f = exam();
    drive::move(f, 1300, 2600);
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Custom);
    EXPECT_EQ(f.mouseIcon().pixmap().toImage(), menu().mouseIcon().pixmap().toImage());

    // The menu's mouse icon is swapped for a blue pixmap. The second move goes to a new point, so
    // the move is not dropped, and the exam must show the new icon.
    QPixmap other(16, 16);
    other.fill(Qt::blue);
    menu().setMouseIcon(QCursor(other, 0, 0));
    drive::move(f, 1400, 2600);
    EXPECT_EQ(f.mouseIcon().pixmap().toImage(), other.toImage());
}

// One step of the hover path: the point moved to, the expected fills string, and whether the
// pointer should be Custom there.
struct HoverCase {
    float x;
    float y;
    std::string fills;
    bool custom;
};

TEST_F(ExamMenuTest, HoverLightsTheAreaUnderThePointerOnly) {
    // Steps run in order from the previous point. 3400 against 3375 and 2940,3270 against
    // 2950,2550 probe the area edges: a border point counts as outside, and one pixel inside the
    // corner counts as inside.
    const HoverCase path[] = {
        {1300, 2600, fillsOf(kHover, kPink, kGreen), true},
        {3400, 2600, fillsOf(kHover, kHover, kGreen), true},  // the others keep their fill
        {3375, 2600, fillsOf(kPink, kPink, kGreen), false},   // left border: outside
        {2450, 3600, fillsOf(kPink, kPink, kOrange), true},
        {2400, 3600, fillsOf(kPink, kPink, kGreen), false},
        {2950, 2550, fillsOf(kPink, kPink, kGreen), false},  // top border
        {2940, 3270, fillsOf(kHover, kPink, kGreen), true},  // one pixel inside the corner
    };
    frmExamen& f = exam();
    for (const HoverCase& step : path) {
        SCOPED_TRACE(testing::Message() << step.x << ", " << step.y);
        drive::move(f, step.x, step.y);
        EXPECT_EQ(fills(), step.fills);
        EXPECT_EQ(f.mousePointer() == Form::Pointer::Custom, step.custom);
    }
}

// Leaving the exam area onto its word keeps the area lit and the Custom pointer. Only the bare
// window at 3000,4500 restores the resting fills and the Arrow pointer.
TEST_F(ExamMenuTest, TheWordKeepsItsAreaLitUntilThePointerReachesTheBareWindow) {
    frmExamen& f = exam();
    drive::move(f, 1300, 2600);
    drive::move(f, 2000, 2900);  // over the word "Exam"
    EXPECT_EQ(fills(), fillsOf(kHover, kPink, kGreen));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Custom);
    drive::move(f, 3000, 4500);
    EXPECT_EQ(fills(), fillsOf(kPink, kPink, kGreen));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Arrow);
}

// The swap is checked between press and release, so it happens on the press itself. The right
// button is used to show that any button counts. The exam is only hidden and stays loaded.
TEST_F(ExamMenuTest, APressBesideMenuReturnsAtOnceWithoutAQuestion) {
    frmExamen& f = exam();
    drive::press(f, 2450, 3600, Qt::RightButton);
    EXPECT_TRUE(menu().isVisible());
    EXPECT_FALSE(f.isVisible());
    drive::release(f, 2450, 3600, Qt::RightButton);
    drive::settle();
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_TRUE(t->forms.isLoaded<frmExamen>()) << "hidden, not closed";
}

// Either a click on Label2 or the close box, paired with the answer the scripted box returns.
struct CloseCase {
    bool byWord;  // else the close box
    MsgResult answer;
};

// "OkAfterWord", "CancelAfterCloseBox".
std::string closeCaseName(const ::testing::TestParamInfo<CloseCase>& test) {
    return std::string(test.param.answer == MsgResult::Ok ? "Ok" : "Cancel") + "After" +
           (test.param.byWord ? "Word" : "CloseBox");
}

class ExamMenuCloseTest : public ExamMenuTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ExamMenuCloseTest, TheWordMenuAndTheCloseBoxAskFirst) {
    frmExamen& f = exam();
    // Lighting the exam area first lets the Cancel branch prove the screen kept that state.
    drive::move(f, 1300, 2600);
    t.dialogs.expect(kQuestion, GetParam().answer);
    if (GetParam().byWord) {
        drive::click(f.Label2);
    } else {
        drive::closeBox(f);
    }
    drive::settle();
    // An ASSERT, so shown()[0] is read only when exactly one box came up.
    ASSERT_EQ(t.dialogs.shown().size(), 1U);
    const ShownBox& box = t.dialogs.shown()[0];
    EXPECT_EQ(box.title, "Pelorin - Exam");
    EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(box.icon, MsgIcon::None);

    if (GetParam().answer == MsgResult::Ok) {
        EXPECT_TRUE(menu().isVisible());
        EXPECT_FALSE(t->forms.isLoaded<frmExamen>());
        return;
    }
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(menu().isVisible());
    EXPECT_EQ(fills(), fillsOf(kHover, kPink, kGreen)) << "Cancel leaves the screen as it was";
}

// All four combinations of way and answer.
INSTANTIATE_TEST_SUITE_P(Answers, ExamMenuCloseTest,
                         ::testing::Values(CloseCase{true, MsgResult::Ok},
                                           CloseCase{true, MsgResult::Cancel},
                                           CloseCase{false, MsgResult::Ok},
                                           CloseCase{false, MsgResult::Cancel}),
                         closeCaseName);

// name becomes the test name; act clicks or presses on the exam menu; targetShown checks that the
// opened screen is both loaded and visible.
struct ChoiceCase {
    const char* name;
    std::function<void(frmExamen&)> act;
    std::function<bool(App&)> targetShown;
};

class ExamMenuChoiceTest : public ExamMenuTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The exam menu is hidden but stays loaded, the menu stays hidden, and no box comes up.
TEST_P(ExamMenuChoiceTest, ExamAndResultsHideTheMenuAndOpenTheirScreen) {
    frmExamen& f = exam();
    GetParam().act(f);
    drive::settle();
    EXPECT_TRUE(GetParam().targetShown(t.app()));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(t->forms.isLoaded<frmExamen>());
    EXPECT_FALSE(menu().isVisible());
    EXPECT_TRUE(t.dialogs.shown().empty());
}

bool setupShown(App& app) {
    return app.forms.isLoaded<Form4>() && app.forms.get<Form4>().isVisible();
}

bool resultsShown(App& app) {
    return app.forms.isLoaded<frmResults>() && app.forms.get<frmResults>().isVisible();
}

// Words are clicked and areas pressed. ResultsArea uses the middle button to show that the area
// takes any button.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ExamMenuChoiceTest,
    ::testing::Values(
        ChoiceCase{"ExamWord", [](frmExamen& f) { drive::click(f.Label3); }, setupShown},
        ChoiceCase{"ExamArea", [](frmExamen& f) { drive::pressAt(f, 1300, 3200); }, setupShown},
        ChoiceCase{"ResultsWord", [](frmExamen& f) { drive::click(f.Label4); }, resultsShown},
        ChoiceCase{"ResultsArea",
                   [](frmExamen& f) { drive::pressAt(f, 5000, 2600, Qt::MiddleButton); },
                   resultsShown}),
    [](const ::testing::TestParamInfo<ChoiceCase>& choice) { return choice.param.name; });

}  // namespace

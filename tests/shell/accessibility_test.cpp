// What a screen reader finds and can do: every label button, the Exam oval, the chooser's discs
// and the welcome title are buttons named as they read, and pressing one runs what a click runs;
// the answer boxes have names and the marks can be read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <filesystem>

#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "practice/figure_chooser.h"
#include "practice/hint_window.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// Depth first through the window's accessible tree, as a screen reader walks it; only what is
// on show counts.
QAccessibleInterface* findNode(QAccessibleInterface* node, QAccessible::Role role,
                               const QString& name) {
    if (node == nullptr || node->state().invisible) {
        return nullptr;
    }
    if (node->role() == role && node->text(QAccessible::Name) == name) {
        return node;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = findNode(node->child(i), role, name)) {
            return found;
        }
    }
    return nullptr;
}

QAccessibleInterface* find(QWidget& window, QAccessible::Role role, const QString& name) {
    return findNode(QAccessible::queryAccessibleInterface(&window), role, name);
}

void press(QAccessibleInterface* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
}

template <class Screen>
bool isShown(App& app) {
    return app.forms.isLoaded<Screen>() && app.forms.get<Screen>().isVisible();
}

struct MenuButton {
    const char* name;
    const char* reads;
    bool (*opened)(App&);
};

const MenuButton kMenuButtons[] = {
    {"Tests", "Tests", isShown<frmNumber>},   {"Education", "Education", isShown<frmNumber>},
    {"Options", "Options", isShown<Options>}, {"Help", "Help", isShown<frmHint>},
    {"Exam", "Exam", isShown<frmExamen>},     {"WelcomeTitle", "About Pelorin", isShown<frmAbout>},
};

class MainMenuButtonTest : public ::testing::TestWithParam<MenuButton> {
  protected:
    Form5& menu() {
        Form5& form = t->forms.get<Form5>();
        form.show();
        drive::settle();
        return form;
    }
    TestApp t;
};

TEST_P(MainMenuButtonTest, IsAButtonNamedAsItReadsAndPressingItOpensItsScreen) {
    QAccessibleInterface* button =
        find(menu(), QAccessible::Button, QString::fromUtf8(GetParam().reads));
    ASSERT_NE(button, nullptr) << "no button " << GetParam().reads;
    press(button);
    EXPECT_TRUE(GetParam().opened(t.app()));
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MainMenuButtonTest, ::testing::ValuesIn(kMenuButtons),
                         CaseName());

TEST(MainMenuAccessibilityTest, ExitAsksTheCloseQuestion) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    t.dialogs.expect(QStringLiteral("Are you sure you want exit?"), MsgResult::Cancel);
    press(find(menu, QAccessible::Button, QStringLiteral("Exit")));
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
    EXPECT_TRUE(menu.isVisible());
}

// Behind the About box the menu refuses input; a screen reader's press is input too.
TEST(MainMenuAccessibilityTest, APressIsRefusedWhileTheAboutBoxIsOpen) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    t->forms.get<frmAbout>().show();
    drive::settle();
    QAccessibleInterface* tests = find(menu, QAccessible::Button, QStringLiteral("Tests"));
    ASSERT_NE(tests, nullptr);
    EXPECT_TRUE(tests->state().disabled);
    tests->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
    EXPECT_FALSE(t->forms.isLoaded<frmNumber>());
    EXPECT_TRUE(menu.isVisible());
}

TEST(MainMenuAccessibilityTest, PlainTextStaysText) {
    TestApp t;
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    drive::settle();
    EXPECT_NE(find(menu, QAccessible::StaticText, QStringLiteral("Please choose the task")),
              nullptr);
    EXPECT_EQ(find(menu, QAccessible::Button, QStringLiteral("Please choose the task")), nullptr);
}

struct DiscCase {
    const char* name;
    const char* reads;
    std::uint8_t figure;
};

class ChooserDiscTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(ChooserDiscTest, IsAButtonNamedAfterItsFigureThatChoosesIt) {
    TestApp t;
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    Form5& menu = t->forms.get<Form5>();
    menu.show();
    t->dispatch([&] {
        t->module1.PracticeMode = 1;
        t->forms.get<frmNumber>().show();
        menu.hide();
    });
    drive::settle();
    press(
        find(t->forms.get<frmNumber>(), QAccessible::Button, QString::fromUtf8(GetParam().reads)));
    EXPECT_EQ(t->module1.CurrentFigure, GetParam().figure);
    EXPECT_TRUE(isShown<Form1>(t.app()));
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserDiscTest,
                         ::testing::Values(DiscCase{"Two", "2", 2}, DiscCase{"Five", "5", 5},
                                           DiscCase{"Nine", "9", 9},
                                           DiscCase{"AllTable", "All table", 0}),
                         CaseName());

class TestsScreenAccessibilityTest : public ::testing::Test {
  protected:
    Form1& open() {
        storeDontAsk(t.registryFile());
        t->module1.CurrentFigure = 7;
        t.random.appendDigits({8, 3, 2});
        t->forms.get<Form5>().show();
        t->dispatch([this] { t->forms.get<Form5>().hide(); });
        Form1& screen = t->forms.get<Form1>();
        screen.show();
        drive::settle();
        return screen;
    }
    TestApp t;
};

TEST_F(TestsScreenAccessibilityTest, TheAnswerBoxesAreNamedAndTheMarksReadAsRightOrWrong) {
    Form1& screen = open();
    for (const char* box : {"Answer 1", "Answer 2", "Answer 3"}) {
        EXPECT_NE(find(screen, QAccessible::EditableText, QString::fromUtf8(box)), nullptr) << box;
    }
    screen.Text1.setText(QStringLiteral("56"));
    screen.Text2.setText(QStringLiteral("20"));
    screen.Text3.setText(QStringLiteral("14"));
    press(find(screen, QAccessible::Button, QStringLiteral("Check")));
    EXPECT_EQ(screen.Label11.caption(), QStringLiteral("Next"));
    EXPECT_NE(find(screen, QAccessible::Graphic, QStringLiteral("right")), nullptr);
    EXPECT_NE(find(screen.Label8, QAccessible::StaticText, QStringLiteral("wrong, 21")), nullptr);
    EXPECT_NE(find(screen, QAccessible::Button, QStringLiteral("Next")), nullptr);
}

// A label button out of sight cannot be pressed by a screen reader: the exam run's Menu lies
// hidden under the tasks until the mark shows.
TEST(HiddenButtonAccessibilityTest, APressOnAButtonThatIsNotVisibleDoesNothing) {
    TestApp t;
    t->module1.ExamLevel = 1;
    t->module1.PupilName = "Ann";
    t.random.appendDigits({2, 3, 4, 5, 6, 7});
    t->forms.get<Form5>().show();
    t->dispatch([&t] { t->forms.get<Form5>().hide(); });
    startExamen& run = t->forms.get<startExamen>();
    run.show();
    drive::settle();
    ASSERT_TRUE(run.Label15.isHidden());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&run.Label15);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->actionInterface(), nullptr);
    menu->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::settle();
    EXPECT_TRUE(t->forms.isLoaded<startExamen>());
    EXPECT_TRUE(run.isVisible());
    EXPECT_FALSE(t->forms.get<Form5>().isVisible());

    // Once the mark shows, the same press leads to the menu.
    for (TextBox* box : {&run.Text1, &run.Text2, &run.Text3}) {
        box->setText(QStringLiteral("6"));
    }
    press(find(run, QAccessible::Button, QStringLiteral("Next")));
    ASSERT_FALSE(run.Label15.isHidden());
    press(QAccessible::queryAccessibleInterface(&run.Label15));
    EXPECT_TRUE(t->forms.get<Form5>().isVisible());
    EXPECT_FALSE(t->forms.isLoaded<startExamen>());
}

}  // namespace

// The About box: names the program and keeps the main menu disabled while it is loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

#include "forms/label_buttons.h"
#include "practice/hint_window.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

const QColor kLightGreen{128, 255, 128};

class AboutBoxTest : public ::testing::Test {
  protected:
    AboutBoxTest() {
        t->forms.get<Form5>().show();
        drive::settle();
    }

    Form5& menu() { return t->forms.get<Form5>(); }

    frmAbout& openAbout() {
        frmAbout& about = t->forms.get<frmAbout>();
        about.show();
        drive::settle();
        return about;
    }

    TestApp t;
};

TEST_F(AboutBoxTest, TakesTheMenuIconAndTheHintWindowsPicture) {
    frmAbout& about = openAbout();
    EXPECT_EQ(about.caption(), "About Pelorin");
    EXPECT_EQ(about.icon().cacheKey(), menu().icon().cacheKey());
    ASSERT_FALSE(about.picture().isNull());
    EXPECT_EQ(about.picture().toImage(), t->forms.get<frmHint>().picture().toImage());
    EXPECT_EQ(about.Label2.caption(), "Pelorin ver. 1.5");
    EXPECT_EQ(about.Label4.caption(), "Programming:");
}

TEST_F(AboutBoxTest, MenuIgnoresInputWhileOpenAndIsUsableAfter) {
    frmAbout& about = openAbout();
    EXPECT_FALSE(menu().inputEnabled());

    // Beside the word "Tests", inside its hot area.
    drive::move(menu(), 3650, 3250);
    drive::press(menu(), 3650, 3250);
    drive::release(menu(), 3650, 3250);
    drive::click(menu().Label1);
    drive::key(menu(), Qt::Key_Return);
    drive::closeBox(menu());  // no close question may appear
    drive::settle();
    EXPECT_TRUE(menu().isVisible());
    EXPECT_EQ(menu().Shape1.fillColor(), kLightGreen);
    EXPECT_EQ(t->loadedForms.loaded().size(), 3U);  // menu, About box, hint window

    drive::closeBox(about);
    drive::settle();
    EXPECT_FALSE(t->forms.isLoaded<frmAbout>());
    EXPECT_TRUE(menu().inputEnabled());
    drive::move(menu(), 3700, 3300);
    EXPECT_EQ(menu().Shape1.fillColor(), kHoverFill);
}

// Only input is refused: the captions keep their colours, the menu looks as it did.
TEST_F(AboutBoxTest, MenuKeepsItsLookWhileDisabled) {
    const QColor caption = menu().Label1.palette().color(QPalette::WindowText);
    const QColor subtitle = menu().Label6.palette().color(QPalette::WindowText);
    const QImage before = menu().grab().toImage();
    openAbout();
    ASSERT_FALSE(menu().inputEnabled());
    for (Label* label :
         {&menu().Label1, &menu().Label2, &menu().Label4, &menu().Label10, &menu().Label11}) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), caption)
            << label->caption().toStdString();
    }
    EXPECT_EQ(menu().Label6.palette().color(QPalette::WindowText), subtitle);
    EXPECT_EQ(menu().grab().toImage(), before);
}

// Only the menu is disabled: Options, open beside it, goes on taking typing and clicks, while
// the menu takes neither, nor a double-click.
TEST_F(AboutBoxTest, OptionsBesideTheDisabledMenuStillTakesInput) {
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    openAbout();
    ASSERT_FALSE(menu().inputEnabled());

    ASSERT_TRUE(options.Text2.setFocusTo());
    drive::settle();
    options.Text2.selectAll();
    drive::type(options, QStringLiteral("7"));
    EXPECT_EQ(options.Text2.text(), QStringLiteral("7"));
    EXPECT_EQ(options.HScroll3.value(), 7);
    drive::click(options.Option2);
    EXPECT_TRUE(options.Option2.value());
    EXPECT_TRUE(options.Text1.isEnabled());
    drive::key(options, Qt::Key_Up);  // the focus went to the option button
    drive::click(options.Check1);
    EXPECT_EQ(options.Check1.value(), 1);

    const std::size_t loaded = t->loadedForms.loaded().size();
    drive::doubleClick(menu().Label1);
    drive::doubleClick(menu(), 3650, 3250);  // Tests' hot area beside its word
    drive::doubleClick(menu().Label10);
    drive::key(menu(), Qt::Key_Tab);
    drive::key(menu(), Qt::Key_Space);
    drive::settle();
    EXPECT_EQ(t->loadedForms.loaded().size(), loaded) << "the disabled menu opened a screen";
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_EQ(menu().Shape1.fillColor(), kLightGreen);
    EXPECT_TRUE(options.isVisible());
}

// A click on the disabled menu must not let the window manager raise it over the box.
TEST_F(AboutBoxTest, IsATransientOfTheMenuWithoutBeingModal) {
    frmAbout& about = openAbout();
    ASSERT_NE(about.windowHandle(), nullptr);
    EXPECT_EQ(about.windowHandle()->transientParent(), menu().windowHandle());
    EXPECT_EQ(about.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutBoxTest, ActivatingTheDisabledMenuChangesNothingOnIt) {
    drive::move(menu(), 3700, 3300);  // inside the Tests area
    ASSERT_EQ(menu().Shape1.fillColor(), kHoverFill);
    openAbout();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&menu(), &activation);
    EXPECT_EQ(menu().Shape1.fillColor(), kHoverFill);
}

TEST_F(AboutBoxTest, CanBeOpenedAgainAnyNumberOfTimes) {
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        frmAbout& about = openAbout();
        EXPECT_TRUE(about.isVisible());
        EXPECT_FALSE(menu().inputEnabled());
        drive::closeBox(about);
        drive::settle();
        EXPECT_TRUE(menu().inputEnabled());
    }
}

TEST_F(AboutBoxTest, HintWindowLoadedHiddenIsShownLaterWithoutASecondLoad) {
    EXPECT_FALSE(t->forms.isLoaded<frmHint>());
    frmAbout& about = openAbout();
    ASSERT_TRUE(t->forms.isLoaded<frmHint>());
    frmHint& hint = t->forms.get<frmHint>();
    EXPECT_FALSE(hint.isVisible());
    hint.HScroll1.setValueChecked(6);  // a fresh load would show the figure 2 again

    drive::closeBox(about);
    drive::settle();
    ASSERT_TRUE(t->forms.isLoaded<frmHint>());
    EXPECT_FALSE(hint.isVisible());

    t->forms.get<frmHint>().show();
    drive::settle();
    EXPECT_EQ(&t->forms.get<frmHint>(), &hint);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.caption(), "6*");
}

}  // namespace

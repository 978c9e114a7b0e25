// The screens keep their light colours whatever palette the desktop sets: under a dark
// application palette every screen and message box looks exactly as under the light one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "app/app.h"
#include "exam/results_file.h"
#include "exam/results_screen.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/stored_settings.h"
#include "support/test_app.h"

namespace {

// A darker scheme as a desktop theme sets it: light text on dark grey.
QPalette darkPalette() {
    QPalette dark(QColor(0x45, 0x45, 0x45), QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        dark.setColor(role, Qt::white);
    }
    dark.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
    dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    return dark;
}

// The desktop's palette for as long as it lives.
class DesktopPalette {
  public:
    explicit DesktopPalette(const QPalette& palette) : before_(QApplication::palette()) {
        QApplication::setPalette(palette);
        drive::settle();
    }
    ~DesktopPalette() {
        QApplication::setPalette(before_);
        drive::settle();
    }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

  private:
    QPalette before_;
};

// Nothing may have the focus: a blinking text cursor would differ from one picture to the next.
QImage look(QWidget& window) {
    drive::settle();
    if (QWidget* focused = window.focusWidget()) {
        focused->clearFocus();
    }
    return window.grab().toImage();
}

struct ScreenCase {
    const char* name;
    std::function<QWidget&(TestApp&)> open;
};

template <class Screen>
QWidget& shown(TestApp& t) {
    Screen& screen = t->forms.template get<Screen>();
    screen.show();
    return screen;
}

QWidget& testsScreenChecked(TestApp& t) {
    storeDontAsk(t.registryFile());
    t->module1.CurrentFigure = 7;
    t.random.appendDigits({8, 3, 2});
    Form1& screen = t->forms.get<Form1>();
    screen.show();
    screen.Text1.setText(QStringLiteral("56"));
    screen.Text2.setText(QStringLiteral("20"));
    screen.Text3.setText(QStringLiteral("14"));
    t->dispatch([&screen] { screen.CheckOrNext(); });  // a tick, a red product, a grey answer
    return screen;
}

QWidget& resultsWithRecords(TestApp& t) {
    const ExamResultRecord record =
        makeExamResultRecord("Anna", "8", 50, "11.12.2023", t->codePage);
    t.folder().write(std::string(kResultsFileName),
                     std::string(reinterpret_cast<const char*>(&record), sizeof record));
    return shown<frmResults>(t);
}

const ScreenCase kScreens[] = {
    {"MainMenu", shown<Form5>},      {"TestsScreen", testsScreenChecked},
    {"Results", resultsWithRecords}, {"Options", shown<Options>},
    {"AboutBox", shown<frmAbout>},
};

class ClassicPaletteTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ClassicPaletteTest, ADarkDesktopChangesNothingOnTheScreen) {
    QImage light;
    {
        TestApp t;
        QWidget& screen = GetParam().open(t);
        light = look(screen);
        // The desktop switches to its dark scheme while the screen is open.
        const DesktopPalette dark(darkPalette());
        EXPECT_TRUE(look(screen) == light) << "changed when the desktop's palette changed";
    }
    const DesktopPalette dark(darkPalette());
    ASSERT_EQ(QLineEdit().palette().color(QPalette::Base), QColor(0x3d, 0x3d, 0x3d))
        << "the dark palette did not take";
    TestApp t;
    EXPECT_TRUE(look(GetParam().open(t)) == light) << "differs when opened on a dark desktop";
}

INSTANTIATE_TEST_SUITE_P(Screens, ClassicPaletteTest, ::testing::ValuesIn(kScreens), CaseName());

// The colours as painted: captions black, answer boxes dark blue (grey once wrong) on white.
TEST(ClassicPaletteRolesTest, CaptionsAndAnswerBoxesKeepTheirColoursOnADarkDesktop) {
    const DesktopPalette dark(darkPalette());
    TestApp t;
    Form1& screen = static_cast<Form1&>(testsScreenChecked(t));
    drive::settle();
    EXPECT_EQ(screen.Label10.palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(screen.Text1.palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(screen.Text2.palette().color(QPalette::Text), QColor(192, 192, 192));
    for (TextBox* box : {&screen.Text1, &screen.Text2, &screen.Text3}) {
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

// The message box of the program: its picture under the desktop's palette.
QImage messageBoxLook() {
    QImage seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box open";
            return;
        }
        seen = box->grab().toImage();
        box->accept();
    });
    // The program's own message boxes, as the composition root makes them.
    const AppServices services = makeSystemServices();
    services.dialogs->msgBox(QStringLiteral("Enter number please"), MsgButtons::OkCancel,
                             MsgIcon::None, QStringLiteral("Error"));
    return seen;
}

TEST(ClassicPaletteMessageBoxTest, ADarkDesktopChangesNothingInAMessageBox) {
    const QImage light = messageBoxLook();
    ASSERT_FALSE(light.isNull());
    const DesktopPalette dark(darkPalette());
    EXPECT_TRUE(messageBoxLook() == light);
}

}  // namespace

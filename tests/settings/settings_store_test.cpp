// LoadSettings and the saving sequence, seen through the Options screen's controls and the
// settings file, as another screen or the next run of the program sees them.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/registry_file.h"
#include "settings/options_screen.h"
#include "settings/reg.h"
#include "settings/repair_cases.h"
#include "settings/settings_repair.h"
#include "shell/main_menu.h"
#include "support/bytes_read.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

// The key that storeLines' header names; stored() reads under it.
const std::string kKeyPath = "software\\Pelorin";
// The one message loading shows before ending the program on a refused value.
const QString kConfigurationError = QStringLiteral("Configuration error! Reinstall the Program!");

template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

// Stores values the way the registry editor writes them, one "name"=data line each.
void storeLines(TestApp& t, const std::string& lines) {
    // The registry file's folder is made first, so the write cannot fail on a missing parent; the
    // path is then given relative to the test folder.
    std::filesystem::create_directories(t.registryFile().parent_path());
    t.folder().write(std::filesystem::relative(t.registryFile(), t.folder().path()),
                     "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n" +
                         lines);
}

// Reads through the app's own registry, as the next load would.
reg::RegValue stored(TestApp& t, const std::string& name) {
    return reg::ReadKeyValue(t->registry, kHkeyCurrentUser, kKeyPath, name);
}

reg::RegValue text(const char* digits) {
    return reg::RegValue(std::string(digits));
}

// The menu is shown before Options, as when Options is opened from the menu; settle processes
// pending events so both windows are up.
Options& openBesideMenu(TestApp& t) {
    t->forms.get<Form5>().show();
    Options& options = t->forms.get<Options>();
    options.show();
    drive::settle();
    return options;
}

// Everything the five settings show on the screen, in one line.
QString look(const Options& o) {
    // Shows learn as Text3 and HScroll1, then "all" or "certain" from Option2. Next come figure
    // Text1 and HScroll2, then "on" or "off" from whether Text1 is enabled. Ask is Check1, exam is
    // Text2 and HScroll3, and anim is Check2.
    return QStringLiteral("learn %1/%2 | %3 figure %4/%5 %6 | ask %7 | exam %8/%9 | anim %10")
        .arg(o.Text3.text())
        .arg(o.HScroll1.value())
        .arg(o.Option2.value() ? QStringLiteral("certain") : QStringLiteral("all"))
        .arg(o.Text1.text())
        .arg(o.HScroll2.value())
        .arg(o.Text1.isEnabled() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(o.Check1.value())
        .arg(o.Text2.text())
        .arg(o.HScroll3.value())
        .arg(o.Check2.value());
}

// What the screen shows when nothing usable is stored.
const QString kDefaults =
    QStringLiteral("learn 3/3 | all figure 2/2 off | ask 0 | exam 1/1 | anim 0");

// With no store, merely getting the form loads the defaults, shows no dialog, does not show the
// form, and leaves CurrentFigure at 6. The first OK click (Label2) writes all five values and sets
// CurrentFigure to the saved figure, 0.
TEST(SettingsStore, NoKeyGivesTheDefaultsAndTheFirstOkCreatesIt) {
    TestApp t;
    t->module1.CurrentFigure = 6;
    Options& options = t->forms.get<Options>();
    EXPECT_EQ(look(options), kDefaults);
    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_EQ(t->module1.CurrentFigure, 6);

    openBesideMenu(t);
    drive::click(options.Label2);
    EXPECT_EQ(t.folder().read(std::filesystem::relative(t.registryFile(), t.folder().path())),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
              "\"Learn_Time\"=\"3\"\r\n\"Test_Number\"=\"0\"\r\n\"Test_DontAsk\"=\"0\"\r\n"
              "\"Exam_min\"=\"1\"\r\n\"Animat_OFF\"=\"0\"\r\n");
    EXPECT_EQ(t->module1.CurrentFigure, 0);
}

// Registry-file lines to store, and the look the loaded screen must show.
struct LoadCase {
    const char* label;
    std::string lines;
    QString look;
};

class LoadsStoredValue : public ::testing::TestWithParam<LoadCase> {};

// Each case loads without a dialog and without ending the program, even when it falls back to the
// defaults.
TEST_P(LoadsStoredValue, IntoTheControls) {
    TestApp t;
    storeLines(t, GetParam().lines);
    EXPECT_EQ(look(t->forms.get<Options>()), GetParam().look);
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_FALSE(t->ended());
}

// Some stored values load as defaults without any error: Learn_Time 0, a non-text type, DontAsk 5,
// Exam_min -5 or 700, and a file whose first line lacks its closing quote. "6.5" rounds half to
// even, to 6. A stored figure of 7 sets Text1 to 7 but leaves HScroll2 at 2.
INSTANTIATE_TEST_SUITE_P(
    Settings, LoadsStoredValue,
    ::testing::Values(
        LoadCase{"LearnTimeZero", "\"Learn_Time\"=\"0\"\r\n", kDefaults},
        LoadCase{"LearnTime", "\"learn_time\"=\"7\"\r\n",
                 "learn 7/7 | all figure 2/2 off | ask 0 | exam 1/1 | anim 0"},
        LoadCase{"LearnTimeRoundsHalfToEven", "\"Learn_Time\"=\"6.5\"\r\n",
                 "learn 6/6 | all figure 2/2 off | ask 0 | exam 1/1 | anim 0"},
        LoadCase{"Dword", "\"Learn_Time\"=dword:00000005\r\n",
                 "learn 5/5 | all figure 2/2 off | ask 0 | exam 1/1 | anim 0"},
        LoadCase{"OtherTypeIsMissing", "\"Learn_Time\"=hex:05,00,00,00\r\n", kDefaults},
        LoadCase{"Figure", "\"Test_Number\"=\"7\"\r\n",
                 "learn 3/3 | certain figure 7/2 on | ask 0 | exam 1/1 | anim 0"},
        LoadCase{"DontAsk", "\"Test_DontAsk\"=\"1\"\r\n",
                 "learn 3/3 | all figure 2/2 off | ask 1 | exam 1/1 | anim 0"},
        LoadCase{"DontAskFive", "\"Test_DontAsk\"=\"5\"\r\n", kDefaults},
        LoadCase{"ExamMinimum", "\"Exam_min\"=\"300\"\r\n",
                 "learn 3/3 | all figure 2/2 off | ask 0 | exam 300/300 | anim 0"},
        LoadCase{"ExamMinimumHighest", "\"Exam_min\"=\"500\"\r\n",
                 "learn 3/3 | all figure 2/2 off | ask 0 | exam 500/500 | anim 0"},
        LoadCase{"ExamMinimumNegative", "\"Exam_min\"=\"-5\"\r\n", kDefaults},
        LoadCase{"ExamMinimumAbove500", "\"Exam_min\"=\"700\"\r\n", kDefaults},
        LoadCase{"AnimationGreyed", "\"Animat_OFF\"=\"2\"\r\n",
                 "learn 3/3 | all figure 2/2 off | ask 0 | exam 1/1 | anim 2"},
        LoadCase{"UnreadableFile", "\"Learn_Time\"=\"7\r\n[[garbage\x01\r\n=\r\n", kDefaults}),
    labelOf<LoadCase>);

// Lines holding one value that loading refuses.
struct BrokenCase {
    const char* label;
    std::string lines;
};

class BrokenStoredValue : public ::testing::TestWithParam<BrokenCase> {};

// The load runs inside dispatch, and it must raise one critical "Error!" box with only OK, end the
// program, and unload both Options and the menu.
TEST_P(BrokenStoredValue, EndsTheProgramAfterTheConfigurationError) {
    TestApp t;
    storeLines(t, GetParam().lines);
    t->forms.get<Form5>().show();
    // The expected message is set before the load that shows it.
    t.dialogs.expect(kConfigurationError);
    t->dispatch([&t] { t->forms.get<Options>(); });
    ASSERT_EQ(t.dialogs.shown().size(), 1u);
    EXPECT_EQ(t.dialogs.shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(t.dialogs.shown()[0].title, QStringLiteral("Error!"));
    EXPECT_EQ(t.dialogs.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(t->ended());
    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_FALSE(t->forms.isLoaded<Form5>());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BrokenStoredValue,
    ::testing::Values(BrokenCase{"LearnTimeEleven", "\"Learn_Time\"=\"11\"\r\n"},
                      BrokenCase{"LearnTimeNotANumber", "\"Learn_Time\"=\"abc\"\r\n"},
                      BrokenCase{"FigureBeyondByte", "\"Test_Number\"=dword:00000100\r\n"},
                      BrokenCase{"AnimationThree", "\"Animat_OFF\"=\"3\"\r\n"},
                      BrokenCase{"ExamMinimumBeyond16Bits", "\"Exam_min\"=\"40000\"\r\n"}),
    labelOf<BrokenCase>);

// The repair and loading agree: what the repair rewrites is what loading refuses, and after it
// the screen loads.
class RepairedStoredValue : public ::testing::TestWithParam<RepairCase> {};

// Writes the case's raw type and bytes through the app's registry, bypassing the reg helpers, so
// that types other than text reach the store.
void storeValue(TestApp& t, const RepairCase& c) {
    RegHandle key = kRegNoKey;
    t->registry.RegCreateKeyEx(kHkeyCurrentUser, kKeyPath.c_str(), 0, nullptr,
                               kRegOptionNonVolatile, 0x3F, nullptr, &key, nullptr);
    ASSERT_EQ(t->registry.RegSetValueEx(key, c.name, 0, c.type,
                                        reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                        static_cast<std::uint32_t>(c.bytes.size())),
              kRegSuccess);
    t->registry.RegCloseKey(key);
}

// The first app checks that loading refuses exactly the cases marked refused. The second stores
// the same value, repairs it, and must then load with no dialog.
TEST_P(RepairedStoredValue, IsWhatLoadingRefusedAndThenLoads) {
    const RepairCase& c = GetParam();
    TestAppOptions options;
    options.decimalSeparator = c.separator;
    {
        TestApp t(options);
        storeValue(t, c);
        // A dialog is expected only when loading should refuse the value.
        if (c.refused) {
            t.dialogs.expect(kConfigurationError);
        }
        t->dispatch([&t] { t->forms.get<Options>(); });
        EXPECT_EQ(t->ended(), c.refused);
    }
    // Built only after the first app's block has ended, so the two never exist at once.
    TestApp t(options);
    storeValue(t, c);
    repairSettings(t->registry, kSettingsKey, c.separator);
    t->dispatch([&t] { t->forms.get<Options>(); });
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_FALSE(t->ended());
}

INSTANTIATE_TEST_SUITE_P(Settings, RepairedStoredValue, ::testing::ValuesIn(kRepairCases),
                         labelOf<RepairCase>);

// A stored figure of 7 shows 7 in the text, but the scroll bar stays at 2. A press and release 30
// twips from its right end, at half its height, steps it from 2 to 3, not from 7.
TEST(SettingsStore, AStoredFigureLeavesItsArrowsAtTwo) {
    TestApp t;
    storeLines(t, "\"Test_Number\"=\"7\"\r\n");
    Options& options = openBesideMenu(t);
    EXPECT_EQ(t->module1.CurrentFigure, 7);
    const float y = static_cast<float>(options.HScroll2.heightTwips()) / 2;
    const float right = static_cast<float>(options.HScroll2.widthTwips() - 30);
    drive::press(options.HScroll2, right, y);
    drive::release(options.HScroll2, right, y);
    EXPECT_EQ(options.Text1.text(), QStringLiteral("3"));
}

// With Test_Number and Animat_OFF both stored as 0, loading selects Option1 and leaves the
// CurrentFigure and AnimationOff already chosen untouched.
TEST(SettingsStore, AStoredZeroFigureKeepsTheChosenOne) {
    TestApp t;
    storeLines(t, "\"Test_Number\"=\"0\"\r\n\"Animat_OFF\"=\"0\"\r\n");
    t->module1.CurrentFigure = 4;
    t->module1.AnimationOff = 1;
    EXPECT_TRUE(t->forms.get<Options>().Option1.value());
    EXPECT_EQ(t->module1.CurrentFigure, 4);
    EXPECT_EQ(t->module1.AnimationOff, 1);
}

// A greyed box (2) is loaded into AnimationOff unchanged. After OK both the store and AnimationOff
// hold 0.
TEST(SettingsStore, AGreyedAnimationBoxIsSavedAsOn) {
    TestApp t;
    storeLines(t, "\"Animat_OFF\"=\"2\"\r\n");
    Options& options = openBesideMenu(t);
    EXPECT_EQ(t->module1.AnimationOff, 2);
    drive::click(options.Label2);
    EXPECT_EQ(stored(t, "animat_off"), text("0"));
    EXPECT_EQ(t->module1.AnimationOff, 0);
}

// The dialog comes from typing "0300": after select-all the leading 0 alone is not a number from 1
// to 500. The press and release at (375, 300) step the figure to 3. OK unloads the screen, applies
// the figure and animation, and stores exam_min "300". Loading the screen again must show all five
// saved values.
TEST(SettingsStore, OkSavesEverySettingForTheNextLoad) {
    TestApp t;
    t.dialogs.expect(QStringLiteral("Enter number from 1 to 500"));  // the leading 0 of "0300"
    Options& options = openBesideMenu(t);
    drive::click(options.Option2);
    drive::press(options.HScroll2, 375, 300);
    drive::release(options.HScroll2, 375, 300);
    drive::click(options.Check1);
    drive::click(options.Check2);
    ASSERT_TRUE(options.Text2.setFocusTo());
    drive::settle();
    drive::key(options, Qt::Key_A, Qt::ControlModifier);
    drive::type(options, QStringLiteral("0300"));
    drive::click(options.Label2);

    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(t->module1.CurrentFigure, 3);
    EXPECT_EQ(t->module1.AnimationOff, 1);
    EXPECT_EQ(stored(t, "exam_min"), text("300"));
    EXPECT_EQ(look(t->forms.get<Options>()),
              QStringLiteral("learn 3/3 | certain figure 3/2 on | ask 1 | exam 300/300 | anim 1"));
}

// get<Options> returns the loaded screen, so the unsaved tick is visible. After Cancel (Label5)
// the next get loads the stored 0.
TEST(SettingsStore, AnUnsavedTickIsWhatOtherScreensReadUntilCancel) {
    TestApp t;
    Options& options = openBesideMenu(t);
    drive::click(options.Check1);
    EXPECT_EQ(t->forms.get<Options>().Check1.value(), 1);
    drive::click(options.Label5);
    EXPECT_EQ(t->forms.get<Options>().Check1.value(), 0);
}

// The dword 0x32 under a lower-case name loads as exam 50. Cancel after changes must leave every
// byte of the file as it was, and the next load shows the stored values.
TEST(SettingsStore, CancelLeavesTheStoreByteForByte) {
    TestApp t;
    storeLines(t, "\"Learn_Time\"=\"7\"\r\n\"exam_min\"=dword:00000032\r\n");
    const std::string before =
        t.folder().read(std::filesystem::relative(t.registryFile(), t.folder().path()));
    Options& options = openBesideMenu(t);
    drive::click(options.Check1);
    drive::click(options.Option2);
    drive::click(options.Label5);
    EXPECT_EQ(t.folder().read(std::filesystem::relative(t.registryFile(), t.folder().path())),
              before);
    EXPECT_EQ(look(t->forms.get<Options>()),
              QStringLiteral("learn 7/7 | all figure 2/2 off | ask 0 | exam 50/50 | anim 0"));
}

// OK is one change of the file, however big: read once and saved once, all five values in it.
TEST(SettingsStore, OkReadsTheFileOnceAndSavesItOnce) {
    // The writer hook counts each save of the registry file and still writes all bytes.
    int saves = 0;
    TestAppOptions options;
    options.registryWriter = [&saves](int fd, std::string_view bytes) {
        ++saves;
        return writeAllBytes(fd, bytes);
    };
    TestApp t(options);
    // A comment line of 1 << 20 (1048576) 'x' characters, so reading the file twice during OK
    // would show in the byte count.
    const std::string comment = "; " + std::string(1 << 20, 'x') + "\r\n";
    storeLines(t, "\"Learn_Time\"=\"5\"\r\n" + comment);
    Options& screen = openBesideMenu(t);
    drive::click(screen.Check2);
#ifdef __linux__
    // Bytes read by this process before OK; only measured on Linux.
    const std::uint64_t before = bytesReadSoFar();
#endif

    drive::click(screen.Label2);

    EXPECT_FALSE(t->forms.isLoaded<Options>());
    EXPECT_EQ(saves, 1);
#ifdef __linux__
    // Less than twice the comment's size was read during OK, so the file was read at most once.
    EXPECT_LT(bytesReadSoFar() - before, 2 * comment.size());
#endif
    // The stored Learn_Time line and the comment stay in place; the four settings not yet stored
    // are appended in save order.
    EXPECT_EQ(t.folder().read(std::filesystem::relative(t.registryFile(), t.folder().path())),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Learn_Time\"=\"5\"\r\n" +
                  comment +
                  "\"Test_Number\"=\"0\"\r\n\"Test_DontAsk\"=\"0\"\r\n\"Exam_min\"=\"1\"\r\n"
                  "\"Animat_OFF\"=\"1\"\r\n");
}

// A plain file sits where the settings folder belongs, so no save can succeed. A separate
// FileRegistry is used to capture the failure text the dialog must show, and that text must name
// the registry file. After the failed OK, the screen stays open with the tick set, and
// AnimationOff keeps 0 because nothing was applied.
TEST(SettingsStore, AFailedWriteSaysWhyAndKeepsTheScreen) {
    TestApp t;
    // A plain file where the settings folder belongs: nothing can be written below it.
    t.folder().write(std::filesystem::relative(t.registryFile().parent_path(), t.folder().path()),
                     "not a folder");
    FileRegistry probe(t.registryFile());
    reg::CreateKey(probe, kHkeyCurrentUser, kKeyPath);
    const std::string why = probe.takeWriteFailure().value_or("");
    ASSERT_NE(why.find(t.registryFile().string()), std::string::npos) << why;
    t.dialogs.expect(QStringLiteral("The settings could not be saved.\n") +
                     QString::fromStdString(why));

    Options& options = openBesideMenu(t);
    drive::click(options.Check2);
    drive::click(options.Label2);
    EXPECT_TRUE(t->forms.isLoaded<Options>());
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(options.Check2.value(), 1);
    EXPECT_EQ(t->module1.AnimationOff, 0);
}

}  // namespace

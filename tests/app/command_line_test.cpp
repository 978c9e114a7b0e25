/*
 * Starts the built program without a display and checks, for each command line, its exit status,
 * standard output and standard error exactly. Help and version are answered on standard output
 * with status 0, while refused input goes to standard error with status 1. A second test points
 * XDG_CONFIG_HOME at a temporary folder and checks both the message and the settings file that
 * --repair-settings leaves behind.
 */
#include <QDir>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/running_program.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

// The usage line names the program as it was started: here by its path in the build folder.
constexpr char kHelp[] =
    "Usage: " PELORIN_PROGRAM
    " [options]\n"
    "Teaches children the multiplication table: watch examples solve themselves, answer sets "
    "of three, or sit an exam marked out of 10.\n"
    "\n"
    "Options:\n"
    "  -h, --help         Shows this help and ends.\n"
    "  -v, --version      Displays version information.\n"
    "  --high-contrast    Draws every screen in high contrast.\n"
    "  --repair-settings  Puts back the default of each stored setting Pelorin would\n"
    "                     refuse, keeps the others, and ends.\n";

constexpr char kVersion[] = "Pelorin " PELORIN_VERSION "\n";

// name labels the case in gtest's output; status, output and errors are compared whole, so an
// empty string means nothing may be written there.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments;
    int status;
    const char* output;
    const char* errors;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

// An unknown option is named without its dashes, and an argument is refused even after an accepted
// option such as --high-contrast.
const CommandLineCase kCommandLineCases[] = {
    {"VersionNamesTheProgramAndItsVersion", {"--version"}, 0, kVersion, ""},
    {"ShortVersion", {"-v"}, 0, kVersion, ""},
    {"HelpListsTheOptions", {"--help"}, 0, kHelp, ""},
    {"ShortHelp", {"-h"}, 0, kHelp, ""},
    {"UnknownOptionIsRefused",
     {"--level", "5"},
     1,
     "",
     "Unknown option 'level'.\nTry 'pelorin --help'.\n"},
    {"ArgumentIsRefused",
     {"results.txt"},
     1,
     "",
     "Pelorin takes no arguments: results.txt\nTry 'pelorin --help'.\n"},
    {"HighContrastIsAnOptionYetArgumentsAreStillRefused",
     {"--high-contrast", "results.txt"},
     1,
     "",
     "Pelorin takes no arguments: results.txt\nTry 'pelorin --help'.\n"},
    {"ArgumentWithABlankIsNamedWhole",
     {"my results.txt"},
     1,
     "",
     "Pelorin takes no arguments: my results.txt\nTry 'pelorin --help'.\n"},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         CaseName());

// A terminal without any display, as over ssh: the answer needs none, and a crash is no answer.
TEST_P(CommandLineTest, AnswersWithoutADisplay) {
    QStringList arguments;
    for (const char* argument : GetParam().arguments) {
        arguments << QString::fromUtf8(argument);
    }
    RunningProgram program(withoutDisplay(), QDir::tempPath(), arguments);
    // Asserted so a program still running after 30 seconds stops the test before its status is
    // read.
    ASSERT_TRUE(program.finish(30000)) << "still running";
    // Checked first because the exit code means nothing for a crashed process.
    EXPECT_FALSE(program.crashed()) << program.errors();
    EXPECT_EQ(program.status(), GetParam().status);
    EXPECT_EQ(program.output(), GetParam().output);
    EXPECT_EQ(program.errors(), GetParam().errors);
}

// What the installer runs, on the settings file of the user it is given: a refused value is put
// back and named, the others stay byte for byte.
TEST(CommandLine, RepairSettingsPutsBackARefusedValueOnly) {
    const std::string start =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";
    TempDir config;
    // Three stored values, of which only learn_time's is one the program refuses; the expected
    // message names it Learn_Time.
    config.write("Pelorin/user.reg", start +
                                         "\"learn_time\"=\"11\"\r\n\"Test_Number\"=\"7\"\r\n"
                                         "\"Animat_OFF\"=\"2\"\r\n");
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString(config.path().string()));
    RunningProgram program(environment, QDir::tempPath(), {QStringLiteral("--repair-settings")});
    ASSERT_TRUE(program.finish(30000)) << "still running";
    EXPECT_EQ(program.status(), 0) << program.errors();
    EXPECT_EQ(program.output(), "Pelorin: the setting Learn_Time was put back to its default.\n");
    // Only the refused line changes, to 3, with the other lines, their order and the CRLF line
    // ends kept.
    EXPECT_EQ(config.read("Pelorin/user.reg"),
              start + "\"learn_time\"=\"3\"\r\n\"Test_Number\"=\"7\"\r\n\"Animat_OFF\"=\"2\"\r\n");
}

}  // namespace

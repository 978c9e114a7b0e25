// The settings file as a data file: every value written reads back, foreign lines keep their
// meaning, and a save keeps what writing the file in place would keep.
#include "platform/registry_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/big_files.h"
#include "platform/data_file.h"
#include "platform/memory_limit.h"
#include "platform/registry_file.h"
#include "settings/reg.h"
#include "support/acting_user.h"
#include "support/reg_data_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kKey[] = "HKEY_CURRENT_USER\\software\\Pelorin";
constexpr char kKeyPath[] = "software\\Pelorin";
constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

struct Probe {
    std::string key;
    std::string name;
};

// ---- A written value always reads back -------------------------------------------------

struct ReadBackCase {
    std::string label;
    std::string file;
    std::string name;
    std::uint32_t type;
    std::string bytes;
    std::vector<Probe> others;  // values whose reading must not change
};

void PrintTo(const ReadBackCase& c, std::ostream* out) {
    *out << c.label;
}

const std::vector<Probe> kOthers = {{kKey, ""},
                                    {kKey, "Other"},
                                    {kKey, "Learn_Time"},
                                    {kKey, "Test_Number"},
                                    {"HKEY_CURRENT_USER\\software\\Other", "x"}};

const ReadBackCase kReadBackCases[] = {
    {"BareHexWithoutItsContinuation", "[HKEY_CURRENT_USER\\Software\\Pelorin]\n\"\"=hex\\",
     "Test_Number", kRegSz, "7", kOthers},
    {"HexBytesWithoutTheirContinuation",
     kHeader + "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Other\"=hex:01,02,\\"s, "Learn_Time",
     kRegSz, "5", kOthers},
    {"ContinuedHexWithoutItsLastLine",
     kHeader + "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Other\"=hex:01,\\\r\n  02\\"s,
     "Learn_Time", kRegSz, "5", kOthers},
    {"HexContinuationEndingWithALineEnd",
     kHeader + "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Learn_Time\"=\"3\"\r\n"
               "\"Other\"=hex:01,02\\\r\n"s,
     "Test_Number", kRegDword, "\x07\0\0\0"s, kOthers},
    {"UnfinishedHexInAnotherKey",
     kHeader + "[HKEY_CURRENT_USER\\software\\Other]\r\n\"x\"=hex:01,\\"s, "Learn_Time", kRegSz,
     "5", kOthers},
    {"UnfinishedHexBeforeAnotherKey",
     kHeader + "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Other\"=hex(7):41,00,\\\r\n\r\n"
               "[HKEY_CURRENT_USER\\software\\Other]\r\n\"x\"=\"1\"\r\n"s,
     "Test_Number", kRegBinary, "\x01\xff"s, kOthers},
};

class RegDocumentReadBackTest : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(RegDocumentReadBackTest, AfterParsingTheWrittenFileAgain) {
    const ReadBackCase& c = GetParam();
    RegDocument document = RegDocument::parse(c.file);
    std::vector<std::string> before;
    for (const Probe& probe : c.others) {
        before.push_back(shown(document.value(probe.key, probe.name)));
    }

    const RegData data{c.type, c.bytes};

    ASSERT_TRUE(document.setValue(kKey, c.name, data));

    const RegDocument reloaded = RegDocument::parse(document.serialize());
    EXPECT_EQ(shown(reloaded.value(kKey, c.name)), shown(storedForm(data)));
    for (std::size_t i = 0; i < c.others.size(); ++i) {
        if (c.others[i].name != c.name) {
            EXPECT_EQ(shown(reloaded.value(c.others[i].key, c.others[i].name)), before[i])
                << c.others[i].key << " " << c.others[i].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RegDocumentReadBackTest, ::testing::ValuesIn(kReadBackCases),
                         [](const ::testing::TestParamInfo<ReadBackCase>& test) {
                             return test.param.label;
                         });

// ---- The settings file on disk -------------------------------------------------------------

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes one setting as the Options screen does; "" or "<file>: <reason>" afterwards.
std::string writeSetting(const fs::path& file, const std::string& name, const std::string& text) {
    FileRegistry registry(file);
    registry.takeWriteFailure();
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, name, reg::RegValue(text));
    return registry.takeWriteFailure().value_or("");
}

reg::RegValue readSetting(const fs::path& file, const std::string& name) {
    FileRegistry registry(file);
    return reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, name);
}

const std::string kSettings = kHeader +
                              "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
                              "\"Learn_Time\"=\"3\"\r\n"
                              "; kept by hand\r\n"s;
const std::string kSaved = kHeader +
                           "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
                           "\"Learn_Time\"=\"9\"\r\n"
                           "; kept by hand\r\n"s;

TEST(SettingsFileTest, AValueWrittenAfterAnUnfinishedHexLineReadsBack) {
    TempDir dir;
    dir.write("user.reg", "[HKEY_CURRENT_USER\\Software\\Pelorin]\n\"\"=hex\\");

    EXPECT_EQ(writeSetting(dir / "user.reg", "Test_Number", "7"), "");

    EXPECT_EQ(readSetting(dir / "user.reg", "test_number"), reg::RegValue("7"s));
}

struct SettingsLinkCase {
    std::string label;
    std::string linkText;  // from the config folder
};

void PrintTo(const SettingsLinkCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsFileLinkTest : public ::testing::TestWithParam<SettingsLinkCase> {};

// Settings kept with the user's other dotfiles and linked into place.
TEST_P(SettingsFileLinkTest, WritesThroughTheLinkToItsTarget) {
    TempDir dir;
    dir.write("dotfiles/pelorin.reg", kSettings);
    fs::create_directories(dir / "config/Pelorin");
    const fs::path link = dir / "config/Pelorin/user.reg";
    fs::create_symlink(
        GetParam().linkText.empty() ? dir / "dotfiles/pelorin.reg" : fs::path(GetParam().linkText),
        link);

    EXPECT_EQ(writeSetting(link, "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("dotfiles/pelorin.reg"), kSaved);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_THAT(folderEntries(dir / "dotfiles"), ::testing::ElementsAre("pelorin.reg"));
    EXPECT_THAT(folderEntries(dir / "config/Pelorin"), ::testing::ElementsAre("user.reg"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, SettingsFileLinkTest,
    ::testing::Values(SettingsLinkCase{"Relative", "../../dotfiles/pelorin.reg"},
                      SettingsLinkCase{"Absolute", ""}),
    [](const ::testing::TestParamInfo<SettingsLinkCase>& test) { return test.param.label; });

TEST(SettingsFileTest, BothNamesOfAHardLinkedFileSeeTheValue) {
    TempDir dir;
    dir.write("backup.reg", kSettings);
    fs::create_hard_link(dir / "backup.reg", dir / "user.reg");

    EXPECT_EQ(writeSetting(dir / "user.reg", "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("backup.reg"), kSaved);
    EXPECT_TRUE(fs::equivalent(dir / "backup.reg", dir / "user.reg"));
}

class SettingsFileModeTest : public ::testing::TestWithParam<fs::perms> {};

TEST_P(SettingsFileModeTest, IsKept) {
    TempDir dir;
    dir.write("user.reg", kSettings);
    fs::permissions(dir / "user.reg", GetParam());

    EXPECT_EQ(writeSetting(dir / "user.reg", "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("user.reg"), kSaved);
    EXPECT_EQ(fs::status(dir / "user.reg").permissions(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsFileModeTest,
                         ::testing::Values(fs::perms(0644), fs::perms(0640), fs::perms(0600)),
                         [](const ::testing::TestParamInfo<fs::perms>& test) {
                             char octal[8];
                             std::snprintf(octal, sizeof octal, "%04o",
                                           static_cast<unsigned>(test.param));
                             return std::string("Mode") + octal;
                         });

struct SettingsPermissionCase {
    std::string label;
    fs::perms fileMode;
    fs::perms folderMode;
    bool saved;
};

void PrintTo(const SettingsPermissionCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsFilePermissionTest : public ::testing::TestWithParam<SettingsPermissionCase> {};

// Saved wherever writing the file itself would work; otherwise refused with the file's name and
// the system's reason, and the file is as it was.
TEST_P(SettingsFilePermissionTest, SavesExactlyWhereAPlainWriteWould) {
    const SettingsPermissionCase& c = GetParam();
    const auto user = ActingUser::find();
    if (!user) {
        GTEST_SKIP() << ActingUser::kSkipReason;
    }
    TempDir dir;
    const fs::path folder = dir / "Pelorin";
    const fs::path file = folder / "user.reg";
    dir.write("Pelorin/user.reg", kSettings);
    user->own(folder);
    user->own(file);
    fs::permissions(file, c.fileMode);
    fs::permissions(folder, c.folderMode);

    const std::string failure = user->run([&] { return writeSetting(file, "Learn_Time", "9"); });

    fs::permissions(folder, fs::perms::owner_all);
    if (c.saved) {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(dir.read("Pelorin/user.reg"), kSaved);
    } else {
        EXPECT_THAT(failure, StartsWith(file.string() + ": "));
        EXPECT_THAT(failure,
                    HasSubstr(std::make_error_code(std::errc::permission_denied).message()));
        EXPECT_EQ(dir.read("Pelorin/user.reg"), kSettings);
    }
    EXPECT_EQ(fs::status(file).permissions(), c.fileMode);
    EXPECT_THAT(folderEntries(folder), ::testing::ElementsAre("user.reg"));
}

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms kWritableFolder = fs::perms::owner_all;
constexpr fs::perms kReadOnlyFile =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kWritableFile = fs::perms::owner_read | fs::perms::owner_write;

INSTANTIATE_TEST_SUITE_P(
    Modes, SettingsFilePermissionTest,
    ::testing::Values(SettingsPermissionCase{"ReadOnlyFileInWritableFolder", kReadOnlyFile,
                                             kWritableFolder, false},
                      SettingsPermissionCase{"WritableFileInReadOnlyFolder", kWritableFile,
                                             kReadOnlyFolder, true},
                      SettingsPermissionCase{"ReadOnlyFileInReadOnlyFolder", kReadOnlyFile,
                                             kReadOnlyFolder, false}),
    [](const ::testing::TestParamInfo<SettingsPermissionCase>& test) { return test.param.label; });

// ---- Temporary files left by a crash --------------------------------------------------------

// Saves in a child process that dies half-way through writing its temporary file.
void crashWhileSaving(const fs::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        FileRegistry registry(file, [](int fd, std::string_view bytes) {
            writeAllBytes(fd, bytes.substr(0, bytes.size() / 2));
            ::_exit(9);
            return 0;
        });
        reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time", reg::RegValue("1"s));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST(SettingsFileTest, TemporaryFilesLeftByCrashesAreRemovedAtTheNextSave) {
    TempDir dir;
    const fs::path file = dir / "user.reg";
    dir.write("user.reg", kSettings);
    for (int crash = 0; crash < 3; ++crash) {
        crashWhileSaving(file);
    }
    // Each crash found the one before it and removed that one's file.
    EXPECT_EQ(folderEntries(dir.path()).size(), 2u) << "only the last crash's file is left";
    EXPECT_EQ(dir.read("user.reg"), kSettings);

    EXPECT_EQ(writeSetting(file, "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("user.reg"), kSaved);
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("user.reg"));
}

// Only this program's own leftovers go: whatever else lies beside the file stays.
TEST(SettingsFileTest, LeavesEverythingElseBesideTheFileAlone) {
    TempDir dir;
    const fs::path file = dir / "user.reg";
    const std::string ours = tempFileNamePrefix(file).string();
    dir.write("user.reg", kSettings);
    dir.write("victim.txt", "my notes");
    const std::vector<std::string> kept = {
        ".user.reg.a1B2c3",                                         // another program's pattern
        "user.reg.bak",                                             // the user's own copy
        ours + "a1B2",                                              // too short for ours
        ours + "a1B2c3d",                                           // too long
        ours + "a1-2c3",                                            // not letters and digits
        tempFileNamePrefix(dir / "other.reg").string() + "a1B2c3",  // another file's
    };
    for (const std::string& name : kept) {
        dir.write(name, "keep");
    }
    fs::create_directory(dir / (ours + "Folder"));
    fs::create_symlink("victim.txt", dir / (ours + "LinkAB"));

    EXPECT_EQ(writeSetting(file, "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("user.reg"), kSaved);
    for (const std::string& name : kept) {
        EXPECT_EQ(dir.read(name), "keep") << name;
    }
    EXPECT_TRUE(fs::is_directory(dir / (ours + "Folder")));
    EXPECT_TRUE(fs::is_symlink(dir / (ours + "LinkAB")));
    EXPECT_EQ(dir.read("victim.txt"), "my notes");
}

TEST(SettingsFileTest, LeavesAnotherUsersFileOfOurPatternAlone) {
    const auto user = ActingUser::find();
    if (::geteuid() != 0 || !user) {
        GTEST_SKIP() << "only root can make a file that belongs to another user, and nothing else "
                        "shows that one is left alone: every file a user makes is the user's own";
    }
    TempDir dir;
    const fs::path file = dir / "user.reg";
    const fs::path theirs = dir / (tempFileNamePrefix(file).string() + "Their5");
    dir.write("user.reg", kSettings);
    dir.write(theirs.filename(), "theirs");
    user->own(theirs);

    EXPECT_EQ(writeSetting(file, "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read(theirs.filename()), "theirs");
}

// ---- Big files -----------------------------------------------------------------------------

// Read, changed and written again in memory of a small multiple of the file's size.
TEST(SettingsFileSizeTest, ABigFileIsHandledInLittleMoreMemoryThanItsSize) {
    if (const char* reason = memoryLimitUnavailable()) {
        GTEST_SKIP() << reason;
    }
    const std::string file = bigSettingsFile(std::size_t{24} << 20);

    const std::string result = runWithin(file.size() * 4, [&] {
        RegDocument document = RegDocument::parse(file);
        const auto learnTime = document.value(kKey, "Learn_Time");
        if (!document.setValue(kKey, "Test_Number", RegData{kRegSz, "7"})) {
            return std::string("not set");
        }
        const std::string written = document.serialize();
        return (learnTime ? shown(*learnTime) : "missing") + " " +
               std::to_string(written.size() - file.size());
    });

    EXPECT_EQ(result, shown(RegData{kRegSz, "5\0"s}) + " " +
                          std::to_string(std::string("\"Test_Number\"=\"7\"\r\n").size()));
}

}  // namespace

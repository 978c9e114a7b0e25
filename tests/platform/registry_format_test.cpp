// The settings file on disk: every value written reads back, foreign lines keep their meaning, a
// big file costs little memory, and the file is saved as a data file.
#include "platform/registry_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <variant>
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

// The cases spell the hive and key in full, while the reg:: calls take the hive apart and use
// kKeyPath below it; some cases head their section with "Software" where this name has "software".
constexpr char kKey[] = "HKEY_CURRENT_USER\\software\\Pelorin";
constexpr char kKeyPath[] = "software\\Pelorin";
// The cases build files as kHeader + "..."s, where the s suffix makes the right side a std::string
// so that + joins the texts rather than adding pointers.
constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

// One reading to take from a document; an empty name stands for the key's default value.
struct Probe {
    std::string key;
    std::string name;
};

// ---- A written value always reads back -------------------------------------------------

struct ReadBackCase {
    // Appears as the instance's test name, so each label must be unique and made of letters,
    // digits or underscores.
    std::string label;
    // The raw text parsed before the write, with whatever unfinished line it ends or breaks on.
    std::string file;
    std::string name;
    std::uint32_t type;
    std::string bytes;
    std::vector<Probe> others;  // values whose reading must not change
};

// gtest finds this by argument lookup; printing only the label keeps failure output from dumping
// the whole file text.
void PrintTo(const ReadBackCase& c, std::ostream* out) {
    *out << c.label;
}

// Covers the default value, names the cases write, and a value under another key; a probe whose
// name matches the case's own name is skipped after the write, because that value is meant to
// change.
const std::vector<Probe> kOthers = {{kKey, ""},
                                    {kKey, "Other"},
                                    {kKey, "Learn_Time"},
                                    {kKey, "Test_Number"},
                                    {"HKEY_CURRENT_USER\\software\\Other", "x"}};

// Each file has a hex value whose backslash continuation never arrives, or is followed only by a
// line end, a blank line or a new section; the first case also has no header and bare \n line
// ends. Writing a value of text, dword or binary type afterwards must not be swallowed by the
// unfinished line, and must not change what the other probes read.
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

// Checks the meaning of the written text, not just the document's memory: the values are compared
// after a full serialize-and-parse round trip.
TEST_P(RegDocumentReadBackTest, AfterParsingTheWrittenFileAgain) {
    const ReadBackCase& c = GetParam();
    RegDocument document = RegDocument::parse(c.file);
    std::vector<std::string> before;
    for (const Probe& probe : c.others) {
        // shown() also takes the optional reading itself, so a probe with no value is recorded too
        // and must stay absent.
        before.push_back(shown(document.value(probe.key, probe.name)));
    }

    const RegData data{c.type, c.bytes};

    // Nothing after this means anything if the document refused the value, so a refusal stops the
    // test here.
    ASSERT_TRUE(document.setValue(kKey, c.name, data));

    const RegDocument reloaded = RegDocument::parse(document.serialize());
    // The expectation is storedForm(data) rather than data, since the store may keep a value in
    // another form than it was given; elsewhere in these tests, text written without a NUL reads
    // back with one.
    EXPECT_EQ(shown(reloaded.value(kKey, c.name)), shown(storedForm(data)));
    for (std::size_t i = 0; i < c.others.size(); ++i) {
        // The probe for the value just written is left out, because that value is expected to
        // change.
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
    // directory_iterator yields entries in no set order, so they are sorted to let ElementsAre
    // compare them reliably.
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
    // This first take empties any failure already pending, so the final take reports only what the
    // create and write below left behind.
    registry.takeWriteFailure();
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, name, reg::RegValue(text));
    // value_or("") turns "no failure" into the empty string the tests compare against.
    return registry.takeWriteFailure().value_or("");
}

reg::RegValue readSetting(const fs::path& file, const std::string& name) {
    // A fresh FileRegistry is opened on each call, so the value comes from the file on disk and
    // not from the memory of the registry that wrote it.
    FileRegistry registry(file);
    return reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, name);
}

const std::string kSettings = kHeader +
                              "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
                              "\"Learn_Time\"=\"3\"\r\n"
                              "; kept by hand\r\n"s;
// Differs from kSettings only in Learn_Time going from 3 to 9, so the hand-written comment line
// must survive the save.
const std::string kSaved = kHeader +
                           "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
                           "\"Learn_Time\"=\"9\"\r\n"
                           "; kept by hand\r\n"s;

TEST(SettingsFileTest, AValueWrittenAfterAnUnfinishedHexLineReadsBack) {
    TempDir dir;
    // The same unfinished hex line as the first read-back case, now tested through the file and
    // the reg:: calls.
    dir.write("user.reg", "[HKEY_CURRENT_USER\\Software\\Pelorin]\n\"\"=hex\\");

    EXPECT_EQ(writeSetting(dir / "user.reg", "Test_Number", "7"), "");

    // Reads under a lower-case name, so this also expects value names to match whatever their
    // case.
    EXPECT_EQ(readSetting(dir / "user.reg", "test_number"), reg::RegValue("7"s));
}

// Saved as a data file, which keeps what writing the file in place would keep (see
// data_file_posix_test.cpp): a temporary file a killed save left beside it goes, as it would not
// with a plain write.
TEST(SettingsFileTest, IsSavedAsADataFile) {
    TempDir dir;
    const fs::path file = dir.write("user.reg", kSettings);
    // A name built from tempFileNamePrefix(file) plus a suffix stands for a leftover from a save
    // that was killed part way.
    dir.write(tempFileNamePrefix(file).string() + "a1B2c3", "half a save");

    EXPECT_EQ(writeSetting(file, "Learn_Time", "9"), "");

    EXPECT_EQ(dir.read("user.reg"), kSaved);
    // Only the settings file remains: the leftover is gone, and the save left no temporary file of
    // its own.
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("user.reg"));
}

// What the Options screen shows of a file the user may not write: its name and the system's
// reason; the file stays as it was.
TEST(SettingsFileTest, AReadOnlyFileIsReportedWithItsNameAndTheReason) {
    // This needs another user account to act as; where none is found, the test is skipped.
    const auto user = ActingUser::find();
    if (!user) {
        GTEST_SKIP() << ActingUser::kSkipReason;
    }
    TempDir dir;
    const fs::path file = dir.write("Pelorin/user.reg", kSettings);
    user->own(dir / "Pelorin");
    user->own(file);
    // Takes the write bits from owner, group and others, so the acting user may read the file but
    // not write it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // writeSetting runs as that user, and the failure text it returns is handed back here.
    const std::string failure = user->run([&] { return writeSetting(file, "Learn_Time", "9"); });

    // The expected text is the path, ": ", then the system's message for permission_denied.
    EXPECT_EQ(failure,
              file.string() + ": " + std::make_error_code(std::errc::permission_denied).message());
    EXPECT_EQ(dir.read("Pelorin/user.reg"), kSettings);
}

// ---- Big files -----------------------------------------------------------------------------

// Read, changed and written again in memory of a small multiple of the file's size.
TEST(SettingsFileSizeTest, ABigFileIsHandledInLittleMoreMemoryThanItsSize) {
    if (const char* reason = memoryLimitUnavailable()) {
        GTEST_SKIP() << reason;
    }
    // A 24 MiB file (24 << 20 bytes).
    const std::string file = bigSettingsFile(std::size_t{24} << 20);

    // Caps memory at four times the file size, about 96 MiB, while the document is parsed, read,
    // changed and serialized.
    const std::string result = runWithin(file.size() * 4, [&] {
        RegDocument document = RegDocument::parse(file);
        const auto learnTime = document.value(kKey, "Learn_Time");
        if (!document.setValue(kKey, "Test_Number", RegData{kRegSz, "7"})) {
            // Returns a string the expectation cannot match, so a refused write shows up in the
            // failure output instead of aborting.
            return std::string("not set");
        }
        const std::string written = document.serialize();
        // Reports only how much the text grew, so any rewriting of the rest of the file shows as a
        // wrong count.
        return (learnTime ? shown(*learnTime) : "missing") + " " +
               std::to_string(written.size() - file.size());
    });

    // Learn_Time must read as text "5" plus a NUL, and the file must grow by exactly one line;
    // "Test_Number"="7" with CRLF is 19 bytes.
    EXPECT_EQ(result, shown(RegData{kRegSz, "5\0"s}) + " " +
                          std::to_string(std::string("\"Test_Number\"=\"7\"\r\n").size()));
}

// A file a fault made gigabytes long is refused unread, in little memory: it reads as no values,
// a save says why, and the file stays as it was, with nothing left beside it.
TEST(SettingsFileSizeTest, AFileOfGigabytesIsRefusedWithinLittleMemory) {
    if (const char* reason = memoryLimitUnavailable()) {
        GTEST_SKIP() << reason;
    }
    TempDir dir;
    const fs::path file = dir.write(
        "Pelorin/user.reg", std::string(kHeader) + "[" + kKey + "]\r\n\"Learn_Time\"=\"5\"\r\n");
    const std::uintmax_t size = std::uintmax_t{2} << 30;
    // resize_file pads the file with zero bytes up to 2 GiB (2 << 30); the settings at its start
    // are still there.
    fs::resize_file(file, size);

    // 16 MiB is far below the file's size, so the file must be judged without being read whole.
    const std::string result = runWithin(std::size_t{16} << 20, [&] {
        FileRegistry registry(file);
        const reg::RegValue read =
            reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time");
        reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
        reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time",
                           reg::RegValue{std::int32_t{7}});
        // A monostate reading means no value came back, which is what "none" reports.
        return std::string(std::holds_alternative<std::monostate>(read) ? "none" : "read") + " | " +
               registry.takeWriteFailure().value_or("saved");
    });

    // The expected text is no value read, and a save failure naming the file with
    // DataFileError::TooBig's message.
    EXPECT_EQ(result,
              "none | " + file.string() + ": " + make_error_code(DataFileError::TooBig).message());
    EXPECT_EQ(fs::file_size(file), size);
    // The folder holds only the settings file, so the refused save left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

}  // namespace

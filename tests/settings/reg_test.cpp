/*
 * Checks the reg helpers that create keys and read and write named values. The same checks run on
 * each registry backend, on the exact bytes the file backend writes, and on a one-value fake
 * store. A value name matches whatever its case, so a write replaces the value stored under any
 * spelling. Writes always store decimal text without a NUL. Reads return text up to the first NUL,
 * or a signed dword as a number; other types and missing values read as an empty RegValue, and the
 * failed read also clears its output.
 */
#include "settings/reg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry_backends.h"
#include "support/stored_registry_value.h"

#ifndef _WIN32
#include "platform/registry_file.h"
#include "support/temp_dir.h"
#endif

namespace {

using namespace std::string_literals;
using reg::RegValue;

// The first bytes of a file-backend store that holds the settings key; the file tests compare the
// whole file against this prefix plus value lines.
constexpr char kFileStart[] =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";
// The fixed key path for the file backend and the fake store; the backend tests use
// store.keyPath() instead.
const std::string kKeyPath = "software\\Pelorin";

// Names each instance after its case's label, so the labels must be unique and usable as gtest
// names.
template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

// writtenName and readName differ only in letter case, so reading under readName checks that names
// are matched without regard to case.
struct Setting {
    const char* writtenName;
    std::int32_t value;
    const char* readName;
};

// Listed in save order; the file test expects the lines in this same order.
const Setting kSettings[] = {{"Learn_Time", 10, "Learn_time"},
                             {"Test_Number", 7, "test_number"},
                             {"Test_DontAsk", 1, "test_dontask"},
                             {"Exam_min", 300, "exam_min"},
                             {"Animat_OFF", 0, "animat_off"}};

// As the Options screen's OK saves them.
void saveSettings(Registry& registry, const std::string& keyPath) {
    // The key is created first because WriteKeyValue on a missing key stores nothing, as
    // MissingKeyReadsEmptyAndWritesNothing shows.
    reg::CreateKey(registry, kHkeyCurrentUser, keyPath);
    for (const Setting& setting : kSettings) {
        reg::WriteKeyValue(registry, kHkeyCurrentUser, keyPath, setting.writtenName, setting.value);
    }
}

// RegCloseKey is called even when the open failed and key is still kRegNoKey; only the open status
// decides the result.
bool keyExists(Registry& registry, const std::string& keyPath) {
    RegHandle key = kRegNoKey;
    const RegStatus status =
        registry.RegOpenKeyEx(kHkeyCurrentUser, keyPath.c_str(), 0, 0x3F, &key);
    registry.RegCloseKey(key);
    return status == kRegSuccess;
}

// ---- Every backend ---------------------------------------------------------------------------

using RegTest = RegistryBackendTest;

// Every value is written as a number and must read back as its decimal text, even on backends that
// could keep a dword.
TEST_P(RegTest, FiveSettingsComeBackUnderTheirReadNames) {
    saveSettings(registry, store.keyPath());
    for (const Setting& setting : kSettings) {
        EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), setting.readName),
                  RegValue(std::to_string(setting.value)))
            << setting.readName;
    }
    // No backend may have recorded a failed write during the save.
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

// Both values are stored in lower case first. The mixed-case write must land on "learn_time"
// rather than adding a second value, so an upper-case read gets -3. "exam_min", which nobody
// wrote, keeps "1".
TEST_P(RegTest, RewriteReplacesTheValueStoredUnderAnotherCase) {
    ASSERT_EQ(storeValue(registry, store.keyPath(), "learn_time", kRegSz, "5"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, store.keyPath(), "exam_min", kRegSz, "1"), kRegSuccess);
    reg::CreateKey(registry, kHkeyCurrentUser, store.keyPath());
    reg::WriteKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "Learn_Time", -3);
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "LEARN_TIME"),
              RegValue("-3"s));
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "Exam_Min"),
              RegValue("1"s));
}

// Without CreateKey the write is dropped: the key stays absent and the value still reads empty.
TEST_P(RegTest, MissingKeyReadsEmptyAndWritesNothing) {
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "learn_time"),
              RegValue());
    reg::WriteKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "Learn_Time", 3);
    EXPECT_FALSE(keyExists(registry, store.keyPath()));
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "learn_time"),
              RegValue());
}

// Starts from 42 to show that a read on an invalid handle also resets the output to empty.
TEST_P(RegTest, ReadOnNoKeyIsEmpty) {
    RegValue value = 42;
    EXPECT_EQ(reg::ReadOpenValue(registry, kRegNoKey, "exam_min", value), kRegInvalidHandle);
    EXPECT_EQ(value, RegValue());
}

// Runs RegTest once for each backend that registryBackends() lists.
INSTANTIATE_TEST_SUITE_P(Backends, RegTest, ::testing::ValuesIn(registryBackends()), backendLabel);

// One stored value: the name, type and raw bytes it is stored with, the status ReadOpenValue must
// return, and the value both read paths must give.
struct StoredCase {
    const char* label;
    const char* name;
    std::uint32_t type;
    std::string bytes;
    RegStatus status;
    RegValue value;
};

using RegReadTest = RegistryBackendCaseTest<StoredCase>;

// The value is read twice, through a key path and through an already open key. Both reads use a
// name that differs only in case from the stored "Exam_min". In the Missing case the stored name
// is Learn_Time, so exam_min is absent.
TEST_P(RegReadTest, ReadsTextAndNumbersOnly) {
    const StoredCase& c = testCase();
    ASSERT_EQ(storeValue(registry, store.keyPath(), c.name, c.type, c.bytes), kRegSuccess);
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, store.keyPath(), "exam_min"), c.value);

    RegHandle key = kRegNoKey;
    ASSERT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, store.keyPath().c_str(), 0, 0x3F, &key),
              kRegSuccess);
    // Seeded with text so a failed read must overwrite it, not leave it.
    RegValue value = "stale"s;
    EXPECT_EQ(reg::ReadOpenValue(registry, key, "EXAM_MIN", value), c.status);
    EXPECT_EQ(value, c.value);
    registry.RegCloseKey(key);
}

// Text loses a trailing NUL, and a backslash and a quote survive the round trip. A dword reads as
// a signed number, so all-0xff bytes give -1. Expand-string and binary values read as empty with
// status -1.
const StoredCase kStoredCases[] = {
    {"Text", "Exam_min", kRegSz, "300", kRegSuccess, "300"s},
    {"TextWithItsNul", "Exam_min", kRegSz, "300\0"s, kRegSuccess, "300"s},
    {"EmptyText", "Exam_min", kRegSz, "", kRegSuccess, ""s},
    {"TextWithBackslashAndQuote", "Exam_min", kRegSz, "a\\b\"c", kRegSuccess, "a\\b\"c"s},
    {"Dword", "Exam_min", kRegDword, "\x05\0\0\0"s, kRegSuccess, 5},
    {"NegativeDword", "Exam_min", kRegDword, "\xff\xff\xff\xff"s, kRegSuccess, -1},
    {"ExpandString", "Exam_min", kRegExpandSz, "3\0"s, -1, {}},
    {"Binary", "Exam_min", kRegBinary, "\x05\0\0\0"s, -1, {}},
    {"Missing", "Learn_Time", kRegSz, "3", kRegNotFound, {}},
};

// Crosses every case with every backend; the label joins both names.
INSTANTIATE_TEST_SUITE_P(Values, RegReadTest, onEveryBackend(kStoredCases),
                         backendCaseLabel<StoredCase>);

// ---- The file backend: what the file holds ---------------------------------------------------

#ifndef _WIN32

class RegFileTest : public ::testing::Test {
  protected:
    // Both helpers address the one file that registry was built on.
    void writeFile(std::string_view bytes) const { dir.write("user.reg", bytes); }
    std::string fileBytes() const { return dir.read("user.reg"); }

    // Declared before registry so that the folder exists when registry is built from its path;
    // members are built in declaration order.
    TempDir dir;
    FileRegistry registry{dir / "user.reg"};
};

// Each value becomes one quoted "name"="text" line with CRLF, in write order and under the name as
// written.
TEST_F(RegFileTest, SettingsAreStoredAsTextLinesUnderTheirWrittenNames) {
    saveSettings(registry, kKeyPath);
    EXPECT_EQ(fileBytes(), kFileStart +
                               "\"Learn_Time\"=\"10\"\r\n\"Test_Number\"=\"7\"\r\n"
                               "\"Test_DontAsk\"=\"1\"\r\n\"Exam_min\"=\"300\"\r\n"
                               "\"Animat_OFF\"=\"0\"\r\n"s);
}

// A rewrite under another case keeps the stored lower-case name and the line's place, and changes
// only the data.
TEST_F(RegFileTest, RewriteKeepsTheStoredNameAndLine) {
    writeFile(kFileStart + "\"learn_time\"=\"5\"\r\n\"exam_min\"=\"1\"\r\n"s);
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time", -3);
    EXPECT_EQ(fileBytes(), kFileStart + "\"learn_time\"=\"-3\"\r\n\"exam_min\"=\"1\"\r\n"s);
}

// Like the missing-key case above: without CreateKey no file appears.
TEST_F(RegFileTest, MissingFileIsNotMadeByAWriteWithoutTheKey) {
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time", 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "user.reg"));
}

// Data without quotes cannot be parsed, so the read reports kRegNotFound and clears the value.
TEST_F(RegFileTest, UnreadableLineCountsAsMissing) {
    writeFile(kFileStart + "\"Exam_min\"=five\r\n"s);
    RegHandle key = kRegNoKey;
    ASSERT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, kKeyPath.c_str(), 0, 0x3F, &key),
              kRegSuccess);
    RegValue value = "stale"s;
    EXPECT_EQ(reg::ReadOpenValue(registry, key, "EXAM_MIN", value), kRegNotFound);
    EXPECT_EQ(value, RegValue());
}

#endif  // _WIN32

// ---- Any store -------------------------------------------------------------------------------

// One stored value handed out exactly as a store gives it, and the last write seen.
class OneValueRegistry : public Registry {
  public:
    // Answers every handle and name with the same single value, so the tests see exactly what reg
    // does with raw store bytes. It keeps whatever RegSetValueEx last set.
    OneValueRegistry(std::uint32_t type, std::string bytes)
        : type_(type), bytes_(std::move(bytes)) {}

    // Every open succeeds and hands back kKey.
    RegStatus RegOpenKeyEx(RegHandle, const char*, std::uint32_t, std::uint32_t,
                           RegHandle* result) override {
        *result = kKey;
        return kRegSuccess;
    }
    RegStatus RegCreateKeyEx(RegHandle, const char*, std::uint32_t, const char*, std::uint32_t,
                             std::uint32_t, const void*, RegHandle* result,
                             std::uint32_t*) override {
        *result = kKey;
        return kRegSuccess;
    }
    // Follows the query protocol: the type is always reported. A buffer smaller than the data gets
    // kRegMoreData and the needed size; e.g. bytes "300\0" into a 2-byte buffer set *dataSize to
    // 4. A null buffer only asks for the size.
    RegStatus RegQueryValueEx(RegHandle, const char*, std::uint32_t*, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* dataSize) override {
        const auto size = static_cast<std::uint32_t>(bytes_.size());
        if (type != nullptr) {
            *type = type_;
        }
        if (data != nullptr && *dataSize < size) {
            *dataSize = size;
            return kRegMoreData;
        }
        if (data != nullptr) {
            bytes_.copy(reinterpret_cast<char*>(data), size);
        }
        *dataSize = size;
        return kRegSuccess;
    }
    // Replaces the stored type and bytes with what was written, with no NUL added or removed.
    RegStatus RegSetValueEx(RegHandle, const char*, std::uint32_t, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t dataSize) override {
        type_ = type;
        bytes_.assign(reinterpret_cast<const char*>(data), dataSize);
        return kRegSuccess;
    }
    RegStatus RegCloseKey(RegHandle) override { return kRegSuccess; }
    std::optional<std::string> takeWriteFailure() override { return std::nullopt; }

    std::uint32_t type() const { return type_; }
    const std::string& bytes() const { return bytes_; }

  private:
    static constexpr RegHandle kKey = 0x100;
    std::uint32_t type_;
    std::string bytes_;
};

// Raw kRegSz bytes, and the text ReadKeyValue must make of them.
struct StoredTextCase {
    const char* label;
    std::string bytes;
    std::string text;
};

// gtest prints the label instead of the raw bytes, which may hold NULs.
void PrintTo(const StoredTextCase& c, std::ostream* out) {
    *out << c.label;
}

class RegStoredTextTest : public ::testing::TestWithParam<StoredTextCase> {};

// Any name reads the fake's one value, so "x" is enough.
TEST_P(RegStoredTextTest, TextIsTheDataUpToItsFirstNul) {
    OneValueRegistry registry(kRegSz, GetParam().bytes);
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, "x"),
              RegValue(GetParam().text));
}

// In JunkAfterNul the literal is split after "\0" because "\07" would be one octal escape. The
// bytes are 3, 0, NUL, 7, x, and only "30" before the NUL counts.
const StoredTextCase kStoredTextCases[] = {
    {"NoNulCounted", "300", "300"},
    {"NulCounted", "300\0"s, "300"},
    {"JunkAfterNul",
     "30\0"
     "7x"s,
     "30"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Stores, RegStoredTextTest, ::testing::ValuesIn(kStoredTextCases),
                         labelOf<StoredTextCase>);

// Each write starts from a dword holding "junk", so the results show that the type becomes kRegSz
// and the whole data is replaced. An empty RegValue writes no bytes. 0x100 equals the handle the
// fake hands out.
TEST(RegWriteTest, WritesDecimalTextWithoutNul) {
    const std::pair<RegValue, std::string> cases[] = {
        {300, "300"}, {-5, "-5"}, {"12"s, "12"}, {RegValue(), ""}};
    for (const auto& [value, text] : cases) {
        OneValueRegistry registry(kRegDword, "junk");
        EXPECT_EQ(reg::WriteOpenValue(registry, 0x100, "Exam_min", value), kRegSuccess);
        EXPECT_EQ(registry.type(), kRegSz);
        EXPECT_EQ(registry.bytes(), text);
    }
}

}  // namespace

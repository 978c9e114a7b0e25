#include "settings/reg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry_file.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;
using reg::RegValue;

constexpr char kFileStart[] =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";
const std::string kKeyPath = "software\\Pelorin";

template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

class RegTest : public ::testing::Test {
  protected:
    void writeFile(std::string_view bytes) const { dir.write("user.reg", bytes); }
    std::string fileBytes() const { return dir.read("user.reg"); }

    TempDir dir;
    FileRegistry registry{dir / "user.reg"};
};

TEST_F(RegTest, FiveSettingsComeBackUnderTheirReadNames) {
    struct Setting {
        const char* writtenName;
        std::int32_t value;
        const char* readName;
    };
    const Setting settings[] = {{"Learn_Time", 10, "Learn_time"},
                                {"Test_Number", 7, "test_number"},
                                {"Test_DontAsk", 1, "test_dontask"},
                                {"Exam_min", 300, "exam_min"},
                                {"Animat_OFF", 0, "animat_off"}};
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    for (const Setting& setting : settings) {
        reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, setting.writtenName,
                           setting.value);
    }
    for (const Setting& setting : settings) {
        EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, setting.readName),
                  RegValue(std::to_string(setting.value)))
            << setting.readName;
    }
    EXPECT_EQ(fileBytes(), kFileStart +
                               "\"Learn_Time\"=\"10\"\r\n\"Test_Number\"=\"7\"\r\n"
                               "\"Test_DontAsk\"=\"1\"\r\n\"Exam_min\"=\"300\"\r\n"
                               "\"Animat_OFF\"=\"0\"\r\n"s);
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

TEST_F(RegTest, RewriteReplacesTheValueStoredUnderAnotherCase) {
    writeFile(kFileStart + "\"learn_time\"=\"5\"\r\n\"exam_min\"=\"1\"\r\n"s);
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time", -3);
    EXPECT_EQ(fileBytes(), kFileStart + "\"learn_time\"=\"-3\"\r\n\"exam_min\"=\"1\"\r\n"s);
}

TEST_F(RegTest, MissingFileReadsEmptyAndWritesNothingWithoutTheKey) {
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, "learn_time"), RegValue());
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, "Learn_Time", 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "user.reg"));
}

struct ReadCase {
    const char* label;
    std::string lines;  // of the Pelorin section
    RegStatus status;
    RegValue value;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class RegReadTest : public RegTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegReadTest, ReadsTextAndNumbersOnly) {
    const ReadCase& c = GetParam();
    writeFile(kFileStart + c.lines);
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, "exam_min"), c.value);

    RegHandle key = kRegNoKey;
    ASSERT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, kKeyPath.c_str(), 0, 0x3F, &key),
              kRegSuccess);
    RegValue value = "stale"s;
    EXPECT_EQ(reg::ReadOpenValue(registry, key, "EXAM_MIN", value), c.status);
    EXPECT_EQ(value, c.value);
    registry.RegCloseKey(key);
}

const ReadCase kReadCases[] = {
    {"Text", "\"Exam_min\"=\"300\"\r\n", kRegSuccess, "300"s},
    {"EmptyText", "\"Exam_min\"=\"\"\r\n", kRegSuccess, ""s},
    {"TextWithEscapes", R"("Exam_min"="a\\b\"c")"s + "\r\n", kRegSuccess, "a\\b\"c"s},
    {"Dword", "\"Exam_min\"=dword:00000005\r\n", kRegSuccess, 5},
    {"NegativeDword", "\"Exam_min\"=dword:ffffffff\r\n", kRegSuccess, -1},
    {"ExpandString", "\"Exam_min\"=hex(2):33,00,00,00\r\n", -1, {}},
    {"Binary", "\"Exam_min\"=hex:05,00,00,00\r\n", -1, {}},
    {"Unreadable", "\"Exam_min\"=five\r\n", kRegNotFound, {}},
    {"Missing", "\"Learn_Time\"=\"3\"\r\n", kRegNotFound, {}},
};

INSTANTIATE_TEST_SUITE_P(Values, RegReadTest, ::testing::ValuesIn(kReadCases), labelOf<ReadCase>);

TEST_F(RegTest, ReadOnNoKeyIsEmpty) {
    RegValue value = 42;
    EXPECT_EQ(reg::ReadOpenValue(registry, kRegNoKey, "exam_min", value), kRegInvalidHandle);
    EXPECT_EQ(value, RegValue());
}

// One stored value handed out exactly as a store gives it, and the last write seen.
class OneValueRegistry : public Registry {
  public:
    OneValueRegistry(std::uint32_t type, std::string bytes)
        : type_(type), bytes_(std::move(bytes)) {}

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

struct StoredTextCase {
    const char* label;
    std::string bytes;
    std::string text;
};

void PrintTo(const StoredTextCase& c, std::ostream* out) {
    *out << c.label;
}

class RegStoredTextTest : public ::testing::TestWithParam<StoredTextCase> {};

TEST_P(RegStoredTextTest, TextIsTheDataUpToItsFirstNul) {
    OneValueRegistry registry(kRegSz, GetParam().bytes);
    EXPECT_EQ(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, "x"),
              RegValue(GetParam().text));
}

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

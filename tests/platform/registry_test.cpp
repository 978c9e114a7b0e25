#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry_backends.h"

#ifndef _WIN32
#include "platform/registry_file.h"
#include "support/temp_dir.h"
#endif

namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";
constexpr char kSection[] = "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";
constexpr char kKeyPath[] = "software\\Pelorin";
constexpr std::uint32_t kAccess = 0x3F;

struct Queried {
    RegStatus status = -100;
    std::uint32_t type = kRegNone;
    std::string bytes;
};

// Size first, then a buffer of that size, as the settings reader does.
Queried query(Registry& registry, RegHandle key, const char* name) {
    Queried result;
    std::uint32_t size = 0;
    result.status = registry.RegQueryValueEx(key, name, nullptr, &result.type, nullptr, &size);
    if (result.status == kRegSuccess) {
        result.bytes.assign(size, '\0');
        result.status =
            registry.RegQueryValueEx(key, name, nullptr, nullptr,
                                     reinterpret_cast<std::uint8_t*>(result.bytes.data()), &size);
    }
    return result;
}

RegStatus setValue(Registry& registry, RegHandle key, const char* name, std::uint32_t type,
                   std::string_view bytes) {
    return registry.RegSetValueEx(key, name, 0, type,
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::uint32_t>(bytes.size()));
}

RegHandle openKey(Registry& registry, const std::string& path = kKeyPath,
                  std::uint32_t access = kAccess) {
    RegHandle key = kRegNoKey;
    registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, access, &key);
    return key;
}

RegStatus createKey(Registry& registry, RegHandle& key, std::uint32_t& disposition,
                    const std::string& path = kKeyPath, std::uint32_t access = kAccess) {
    return registry.RegCreateKeyEx(kHkeyCurrentUser, path.c_str(), 0, nullptr,
                                   kRegOptionNonVolatile, access, nullptr, &key, &disposition);
}

RegHandle createdKey(Registry& registry, const std::string& path) {
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    createKey(registry, key, disposition, path);
    return key;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.label;
}

// ---- Every backend: the calls behave as advapi32's ------------------------------------------

using RegistryTest = RegistryBackendTest;

TEST_P(RegistryTest, MissingKeyIsNotFoundUntilCreated) {
    const std::string path = store.keyPath();
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, kAccess, &key),
              kRegNotFound);
    EXPECT_EQ(key, kRegNoKey);

    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition, path), kRegSuccess);
    EXPECT_NE(key, kRegNoKey);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(registry.RegCloseKey(key), kRegSuccess);

    ASSERT_EQ(createKey(registry, key, disposition, upperCase(path)), kRegSuccess);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    EXPECT_NE(openKey(registry, path), kRegNoKey);
}

struct OpenCase {
    const char* label;
    const char* path;  // below the test's key
    RegStatus status;
};

using RegistryOpenTest = RegistryBackendCaseTest<OpenCase>;

TEST_P(RegistryOpenTest, KeyExistsOnceItOrASubKeyIsCreated) {
    createdKey(registry, store.keyPath() + "\\Pelorin");
    createdKey(registry, store.keyPath() + "\\Other\\Deep");
    const std::string below = testCase().path;
    const std::string path = store.keyPath() + (below.empty() ? "" : "\\" + below);
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, kAccess, &key),
              testCase().status);
    EXPECT_EQ(key == kRegNoKey, testCase().status != kRegSuccess);
}

const OpenCase kOpenCases[] = {
    {"Key", "Pelorin", kRegSuccess},
    {"KeyInOtherCase", "PELORIN", kRegSuccess},
    {"TrailingBackslash", "Pelorin\\", kRegSuccess},
    {"ParentOfACreatedKey", "other", kRegSuccess},
    {"TestKeyItself", "", kRegSuccess},
    {"NamePrefix", "Pel", kRegNotFound},
    {"BelowADeepestKey", "Other\\Deep\\More", kRegNotFound},
    {"SubKeyNameAlone", "Deep", kRegNotFound},
};

INSTANTIATE_TEST_SUITE_P(Paths, RegistryOpenTest, onEveryBackend(kOpenCases),
                         backendCaseLabel<OpenCase>);

struct ValueCase {
    const char* label;
    const char* name;
    std::uint32_t type;
    std::string data;
    const char* readName;
    std::string bytes;  // read back
};

using RegistryValueTest = RegistryBackendCaseTest<ValueCase>;

TEST_P(RegistryValueTest, ValueWrittenReadsBackUnderAnyCaseOfItsName) {
    const ValueCase& c = testCase();
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, c.name, c.type, c.data), kRegSuccess);

    const RegHandle other = openKey(registry, store.keyPath());
    const Queried back = query(registry, other, c.readName);
    EXPECT_EQ(back.status, kRegSuccess);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.bytes, c.bytes);
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

const ValueCase kValueCases[] = {
    // The store counts a NUL after text written without one.
    {"Text", "Learn_Time", kRegSz, "3", "LEARN_time", "3\0"s},
    {"TextWithItsNul", "Learn_Time", kRegSz, "3\0"s, "learn_time", "3\0"s},
    {"TextWithQuoteAndBackslash", "Pa\"th", kRegSz, "c:\\dir \"x\"", "pA\"TH", "c:\\dir \"x\"\0"s},
    {"DefaultValue", "", kRegSz, "d", "", "d\0"s},
    {"Dword", "Exam_min", kRegDword, "\x2c\x01\0\0"s, "exam_MIN", "\x2c\x01\0\0"s},
    {"OddSizedDword", "x", kRegDword, "\x2a\0"s, "X", "\x2a\0"s},
    {"Binary", "x", kRegBinary, "\x01\xff"s, "x", "\x01\xff"s},
    {"EmptyBinary", "x", kRegBinary, "", "x", ""},
    {"MultiString", "x", kRegMultiSz, "A\0B\0\0"s, "x", "A\0B\0\0"s},
};

INSTANTIATE_TEST_SUITE_P(Values, RegistryValueTest, onEveryBackend(kValueCases),
                         backendCaseLabel<ValueCase>);

TEST_P(RegistryTest, EmptyTextReadsAsNoCharacters) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "x", kRegSz, ""), kRegSuccess);
    const Queried back = query(registry, key, "x");
    EXPECT_EQ(back.status, kRegSuccess);
    EXPECT_EQ(back.type, kRegSz);
    // The file cannot tell "" stored with a NUL from "" stored without; it always has the NUL.
    EXPECT_EQ(back.bytes, GetParam() == RegistryBackend::File ? "\0"s : ""s);
}

TEST_P(RegistryTest, RewriteUnderAnotherCaseReplacesTheValue) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "learn_time", kRegSz, "5"), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "1"), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Learn_Time", kRegDword, "\x0a\0\0\0"s), kRegSuccess);
    const Queried back = query(registry, key, "LEARN_TIME");
    EXPECT_EQ(back.type, kRegDword);
    EXPECT_EQ(back.bytes, "\x0a\0\0\0"s);
    EXPECT_EQ(query(registry, key, "exam_min").bytes, "1\0"s);
}

TEST_P(RegistryTest, QueryReportsSizeThenFillsABufferOfThatSize) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "300"), kRegSuccess);
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    ASSERT_EQ(registry.RegQueryValueEx(key, "EXAM_MIN", nullptr, &type, nullptr, &size),
              kRegSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 4u);

    std::array<std::uint8_t, 8> buffer = {};
    buffer.fill(0xEE);
    size = 3;
    EXPECT_EQ(registry.RegQueryValueEx(key, "exam_min", nullptr, nullptr, buffer.data(), &size),
              kRegMoreData);
    EXPECT_EQ(size, 4u);
    size = static_cast<std::uint32_t>(buffer.size());
    EXPECT_EQ(registry.RegQueryValueEx(key, "exam_min", nullptr, nullptr, buffer.data(), &size),
              kRegSuccess);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 5), "300\0\xEE"s);
}

TEST_P(RegistryTest, MissingValueIsNotFound) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "y", kRegSz, "1"), kRegSuccess);
    std::uint32_t type = 77;
    std::uint32_t size = 77;
    EXPECT_EQ(registry.RegQueryValueEx(key, "x", nullptr, &type, nullptr, &size), kRegNotFound);
}

TEST_P(RegistryTest, NoKeyAndClosedKeysAreRefused) {
    const RegHandle created = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, created, "x", kRegSz, "1"), kRegSuccess);
    const RegHandle closed = openKey(registry, store.keyPath());
    ASSERT_NE(closed, kRegNoKey);
    ASSERT_EQ(registry.RegCloseKey(closed), kRegSuccess);
    for (const RegHandle key : {kRegNoKey, closed}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(query(registry, key, "x").status, kRegInvalidHandle);
        EXPECT_EQ(setValue(registry, key, "x", kRegSz, "2"), kRegInvalidHandle);
        EXPECT_EQ(registry.RegCloseKey(key), kRegInvalidHandle);
    }
    EXPECT_EQ(query(registry, created, "x").bytes, "1\0"s);
}

TEST_P(RegistryTest, OpenKeySeesWritesOfAnotherRegistry) {
    registry.RegCloseKey(createdKey(registry, store.keyPath()));
    const auto other = store.another();
    const RegHandle key = openKey(registry, store.keyPath());
    const RegHandle otherKey = openKey(*other, store.keyPath());
    ASSERT_EQ(setValue(*other, otherKey, "Test_Number", kRegSz, "7"), kRegSuccess);
    EXPECT_EQ(query(registry, key, "test_number").bytes, "7\0"s);
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "5"), kRegSuccess);
    EXPECT_EQ(query(*other, otherKey, "test_number").bytes, "7\0"s);
    EXPECT_EQ(query(*other, otherKey, "exam_min").bytes, "5\0"s);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryTest, ::testing::ValuesIn(registryBackends()),
                         backendLabel);

struct AccessCase {
    const char* label;
    std::uint32_t access;
    bool mayQuery;
    bool maySet;
};

using RegistryAccessTest = RegistryBackendCaseTest<AccessCase>;

// A key opened (or created) for some rights refuses the others, whatever the user may do.
TEST_P(RegistryAccessTest, HandleAllowsOnlyTheRightsItWasOpenedFor) {
    const AccessCase& c = testCase();
    const RegHandle full = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, full, "x", kRegSz, "1"), kRegSuccess);
    const RegHandle opened = openKey(registry, store.keyPath(), c.access);
    RegHandle created = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, created, disposition, store.keyPath(), c.access), kRegSuccess);

    for (const RegHandle key : {opened, created}) {
        SCOPED_TRACE(key == opened ? "opened" : "created");
        ASSERT_NE(key, kRegNoKey);
        EXPECT_EQ(query(registry, key, "x").status, c.mayQuery ? kRegSuccess : kRegAccessDenied);
        EXPECT_EQ(setValue(registry, key, "y", kRegSz, "2"),
                  c.maySet ? kRegSuccess : kRegAccessDenied);
        EXPECT_EQ(registry.takeWriteFailure().has_value(), !c.maySet);
    }
    EXPECT_EQ(query(registry, full, "y").status, c.maySet ? kRegSuccess : kRegNotFound);
    EXPECT_EQ(query(registry, full, "x").bytes, "1\0"s);
}

const AccessCase kAccessCases[] = {
    {"Nothing", 0, false, false},
    {"QueryValue", kKeyQueryValue, true, false},
    {"SetValue", kKeySetValue, false, true},
    {"CreateSubKey", kKeyCreateSubKey, false, false},
    {"SettingsMask", 0x3F, true, true},
    {"KeyRead", kKeyRead, true, false},
    {"KeyWrite", kKeyWrite, false, true},
    {"KeyAllAccess", kKeyAllAccess, true, true},
    {"GenericRead", kGenericRead, true, false},
    {"GenericExecute", kGenericExecute, true, false},
    {"GenericWrite", kGenericWrite, false, true},
    {"GenericAll", kGenericAll, true, true},
    {"MaximumAllowed", kMaximumAllowed, true, true},
};

INSTANTIATE_TEST_SUITE_P(Masks, RegistryAccessTest, onEveryBackend(kAccessCases),
                         backendCaseLabel<AccessCase>);

// ---- The file backend: the file itself ------------------------------------------------------

#ifndef _WIN32

std::string withSection(const std::string& lines) {
    return kHeader + std::string(kSection) + lines;
}

std::string utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class FileRegistryTest : public ::testing::Test {
  protected:
    void writeFile(std::string_view bytes) const { dir.write("Pelorin/user.reg", bytes); }
    std::string fileBytes() const { return dir.read("Pelorin/user.reg"); }

    Queried read(const char* name) {
        const RegHandle key = openKey(registry);
        Queried result = query(registry, key, name);
        registry.RegCloseKey(key);
        return result;
    }

    TempDir dir;
    std::filesystem::path file = dir / "Pelorin" / "user.reg";
    FileRegistry registry{file};
};

TEST_F(FileRegistryTest, MissingFileHasNoKeyUntilCreated) {
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, kKeyPath, 0, kAccess, &key), kRegNotFound);
    EXPECT_EQ(key, kRegNoKey);
    EXPECT_FALSE(std::filesystem::exists(file));

    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    EXPECT_NE(key, kRegNoKey);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(fileBytes(), withSection(""));
    EXPECT_EQ(registry.RegCloseKey(key), kRegSuccess);

    ASSERT_EQ(createKey(registry, key, disposition, "SOFTWARE\\pelorin"), kRegSuccess);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    EXPECT_EQ(fileBytes(), withSection(""));
    EXPECT_NE(openKey(registry), kRegNoKey);
}

TEST_F(FileRegistryTest, GarbageFileHasNoValuesAndKeepsItsBytesWhenWritten) {
    const std::string garbage = "\x01\x02\xff garbage [\n\"Learn_Time\"\n=\"3\"\r\n\0tail"s;
    writeFile(garbage);
    EXPECT_EQ(openKey(registry), kRegNoKey);

    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Learn_Time", kRegSz, "3"), kRegSuccess);
    EXPECT_EQ(fileBytes(), garbage + "\r\n\r\n" + kSection + "\"Learn_Time\"=\"3\"\r\n");
    EXPECT_EQ(query(registry, key, "learn_time").bytes, "3\0"s);
}

struct SectionCase {
    const char* label;
    const char* path;
    RegStatus status;
};

class FileRegistryOpenTest : public FileRegistryTest,
                             public ::testing::WithParamInterface<SectionCase> {};

TEST_P(FileRegistryOpenTest, KeyExistsWhenItOrASubKeyHasASection) {
    writeFile(kHeader + "[HKEY_CURRENT_USER\\Software\\Pelorin]\r\n\r\n"s +
              "[hkey_current_user\\SOFTWARE\\Other\\Deep]\r\n");
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, GetParam().path, 0, kAccess, &key),
              GetParam().status);
    EXPECT_EQ(key == kRegNoKey, GetParam().status != kRegSuccess);
}

const SectionCase kSectionCases[] = {
    {"OwnKey", "software\\Pelorin", kRegSuccess},
    {"OwnKeyInCapitals", "SOFTWARE\\PELORIN", kRegSuccess},
    {"ParentOfADeeperSection", "software\\other", kRegSuccess},
    {"ParentOfOwnKey", "software", kRegSuccess},
    {"Root", "", kRegSuccess},
    {"PrefixOfAKey", "software\\Pel", kRegNotFound},
    {"BelowTheDeepestSection", "software\\Other\\Deep\\More", kRegNotFound},
    {"KeyNameWithoutItsParent", "Pelorin", kRegNotFound},
};

INSTANTIATE_TEST_SUITE_P(Paths, FileRegistryOpenTest, ::testing::ValuesIn(kSectionCases),
                         labelOf<SectionCase>);

struct ReadCase {
    const char* label;
    std::string lines;  // of the Pelorin section
    const char* name;
    RegStatus status;
    std::uint32_t type;
    std::string bytes;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryReadTest : public FileRegistryTest,
                             public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FileRegistryReadTest, ReadsValueFromItsLine) {
    const ReadCase& c = GetParam();
    writeFile(withSection(c.lines));
    const Queried value = read(c.name);
    EXPECT_EQ(value.status, c.status);
    if (c.status == kRegSuccess) {
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.bytes, c.bytes);
    }
}

const ReadCase kReadCases[] = {
    {"TextWithItsNul", "\"Learn_Time\"=\"3\"\r\n", "Learn_time", kRegSuccess, kRegSz, "3\0"s},
    {"NameCase", "\"ANIMAT_OFF\"=\"1\"\r\n", "animat_off", kRegSuccess, kRegSz, "1\0"s},
    {"Dword", "\"Exam_min\"=dword:0000012c\r\n", "exam_min", kRegSuccess, kRegDword,
     "\x2c\x01\0\0"s},
    {"DwordUpperCase", "\"x\"=DWORD:FFFFFFFE\r\n", "x", kRegSuccess, kRegDword,
     "\xfe\xff\xff\xff"s},
    {"Escapes", R"("Path"="c:\\dir \"x\"")"s + "\r\n", "path", kRegSuccess, kRegSz,
     "c:\\dir \"x\"\0"s},
    {"EscapedName", R"("a\"B"="1")"s + "\r\n", "A\"b", kRegSuccess, kRegSz, "1\0"s},
    {"EmptyText", "\"x\"=\"\"\r\n", "x", kRegSuccess, kRegSz, "\0"s},
    {"DefaultValue", "@=\"d\"\r\n", "", kRegSuccess, kRegSz, "d\0"s},
    {"SpacesAroundEquals", "  \"x\" = \"1\"  \r\n", "x", kRegSuccess, kRegSz, "1\0"s},
    {"ExpandString", "\"x\"=hex(2):25,00,00,00\r\n", "x", kRegSuccess, kRegExpandSz, "%\0\0\0"s},
    {"Binary", "\"x\"=hex:01,ff\r\n", "x", kRegSuccess, kRegBinary, "\x01\xff"s},
    {"EmptyBinary", "\"x\"=hex:\r\n", "x", kRegSuccess, kRegBinary, ""},
    {"ContinuedLines", "\"x\"=hex(7):41,00,\\\r\n  42,00,\\\n  00,00\r\n\"y\"=\"2\"\r\n", "x",
     kRegSuccess, kRegMultiSz, "A\0B\0\0\0"s},
    {"LineAfterContinuation", "\"x\"=hex(7):41,00,\\\r\n  00,00\r\n\"y\"=\"2\"\r\n", "y",
     kRegSuccess, kRegSz, "2\0"s},
    {"TextInHexIsUtf16", "\"x\"=hex(1):68,00,69,00,00,00\r\n", "x", kRegSuccess, kRegSz, "hi\0"s},
    {"LaterLineWins", "\"x\"=\"1\"\r\n\"X\"=\"2\"\r\n", "x", kRegSuccess, kRegSz, "2\0"s},
    {"BadLaterLineHidesNothing", "\"x\"=\"1\"\r\n\"x\"=junk\r\n", "x", kRegSuccess, kRegSz, "1\0"s},
    {"Missing", "\"y\"=\"1\"\r\n", "x", kRegNotFound, kRegNone, ""},
    {"BareWord", "\"x\"=junk\r\n", "x", kRegNotFound, kRegNone, ""},
    {"Unterminated", "\"x\"=\"1\r\n", "x", kRegNotFound, kRegNone, ""},
    {"UnknownEscape", R"("x"="a\qb")"s + "\r\n", "x", kRegNotFound, kRegNone, ""},
    {"TextAfterQuote", "\"x\"=\"1\" 2\r\n", "x", kRegNotFound, kRegNone, ""},
    {"DwordTooLong", "\"x\"=dword:123456789\r\n", "x", kRegNotFound, kRegNone, ""},
    {"DwordNotHex", "\"x\"=dword:12g4\r\n", "x", kRegNotFound, kRegNone, ""},
    {"HexBadByte", "\"x\"=hex:1ff\r\n", "x", kRegNotFound, kRegNone, ""},
    {"DeletionMark", "\"x\"=-\r\n", "x", kRegNotFound, kRegNone, ""},
    {"OtherSection", "\r\n[HKEY_CURRENT_USER\\software\\Other]\r\n\"x\"=\"1\"\r\n", "x",
     kRegNotFound, kRegNone, ""},
    {"SubKeySection", "\r\n[HKEY_CURRENT_USER\\software\\Pelorin\\Sub]\r\n\"x\"=\"1\"\r\n", "x",
     kRegNotFound, kRegNone, ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, FileRegistryReadTest, ::testing::ValuesIn(kReadCases),
                         labelOf<ReadCase>);

struct EncodingCase {
    const char* label;
    std::string file;
    std::string text;  // of "Name", UTF-8
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryEncodingTest : public FileRegistryTest,
                                 public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(FileRegistryEncodingTest, ReadsTheValue) {
    writeFile(GetParam().file);
    const Queried value = read("name");
    EXPECT_EQ(value.status, kRegSuccess);
    EXPECT_EQ(value.type, kRegSz);
    EXPECT_EQ(value.bytes, GetParam().text + '\0');
}

const EncodingCase kEncodingCases[] = {
    {"Utf8Crlf", withSection("\"Name\"=\"Пётр\"\r\n"), "Пётр"},
    {"Utf8Lf",
     "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pelorin]\n"
     "\"Name\"=\"Ann\"\n",
     "Ann"},
    {"Utf8Bom", "\xEF\xBB\xBF" + withSection("\"Name\"=\"Ann\"\r\n"), "Ann"},
    {"Utf16LeCrlf",
     utf16Le(u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n"
             u"[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"Пётр 😀\"\r\n"),
     "Пётр 😀"},
    {"Utf16LeLf",
     utf16Le(u"\uFEFFWindows Registry Editor Version 5.00\n\n"
             u"[HKEY_CURRENT_USER\\software\\Pelorin]\n\"Name\"=\"Ann\""),
     "Ann"},
    {"Utf16LeBrokenSurrogate",
     utf16Le(u"\uFEFF[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"a") + "\x00\xd8"s +
         utf16Le(u"b\"\r\n"),
     "a\uFFFDb"},
};

INSTANTIATE_TEST_SUITE_P(Files, FileRegistryEncodingTest, ::testing::ValuesIn(kEncodingCases),
                         labelOf<EncodingCase>);

// A save writes the file back as it was read: its encoding, its byte-order mark and its line
// ends, a line it gains included.
struct RewriteCase {
    const char* label;
    std::string before;
    std::string after;  // once Test_Number is set to 7
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryRewriteTest : public FileRegistryTest,
                                public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(FileRegistryRewriteTest, KeepsTheEncodingAndLineEnds) {
    writeFile(GetParam().before);
    const RegHandle key = openKey(registry);
    ASSERT_EQ(setValue(registry, key, "Test_Number", kRegSz, "7"), kRegSuccess);
    EXPECT_EQ(fileBytes(), GetParam().after);
    EXPECT_EQ(read("Name").bytes, "Пётр\0"s);
    EXPECT_EQ(read("Test_Number").bytes, "7\0"s);
}

const std::u16string kUtf16Lines =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"Пётр\"\r\n; note\r\n";
const std::u16string kUtf16LfLines =
    u"Windows Registry Editor Version 5.00\n\n"
    u"[HKEY_CURRENT_USER\\software\\Pelorin]\n\"Name\"=\"Пётр\"";
const std::string kUtf8LfLines =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\software\\Pelorin]\n\"Name\"=\"Пётр\"\n; note\n";

INSTANTIATE_TEST_SUITE_P(
    Files, FileRegistryRewriteTest,
    ::testing::Values(
        RewriteCase{"Utf16LeWithCrlf", utf16Le(u"\uFEFF" + kUtf16Lines),
                    utf16Le(u"\uFEFF" + kUtf16Lines + u"\"Test_Number\"=\"7\"\r\n")},
        RewriteCase{"Utf16LeWithLfAndNoLastLineEnd", utf16Le(u"\uFEFF" + kUtf16LfLines),
                    utf16Le(u"\uFEFF" + kUtf16LfLines + u"\n\"Test_Number\"=\"7\"\n")},
        RewriteCase{"Utf8WithLf", kUtf8LfLines, kUtf8LfLines + "\"Test_Number\"=\"7\"\n"},
        RewriteCase{"Utf8WithBomAndLf", "\xEF\xBB\xBF" + kUtf8LfLines,
                    "\xEF\xBB\xBF" + kUtf8LfLines + "\"Test_Number\"=\"7\"\n"},
        RewriteCase{"Utf8WithCrlf", withSection("\"Name\"=\"Пётр\"\r\n"),
                    withSection("\"Name\"=\"Пётр\"\r\n\"Test_Number\"=\"7\"\r\n")}),
    labelOf<RewriteCase>);

struct WriteCase {
    const char* label;
    std::optional<std::string> before;  // no file when empty
    const char* name;
    std::uint32_t type;
    std::string data;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryWriteTest : public FileRegistryTest,
                              public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FileRegistryWriteTest, ChangesOnlyTheValueWritten) {
    const WriteCase& c = GetParam();
    if (c.before) {
        writeFile(*c.before);
    }
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, c.name, c.type, c.data), kRegSuccess);
    EXPECT_EQ(fileBytes(), c.after);

    const Queried back = query(registry, key, c.name);
    EXPECT_EQ(back.status, kRegSuccess);
    EXPECT_EQ(back.type, c.type);
    // Text is read back up to its first NUL, with the NUL.
    EXPECT_EQ(back.bytes, c.type == kRegSz ? c.data.substr(0, c.data.find('\0')) + '\0' : c.data);
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

const WriteCase kWriteCases[] = {
    {"MissingFile", std::nullopt, "Learn_Time", kRegSz, "3",
     withSection("\"Learn_Time\"=\"3\"\r\n")},
    {"EmptyFile", "", "Learn_Time", kRegSz, "3", withSection("\"Learn_Time\"=\"3\"\r\n")},
    {"ReplacesInPlaceKeepingNameAndLineEnd",
     "REGEDIT4\n\n[HKEY_CURRENT_USER\\software\\Pelorin]\n\"A\"=\"1\"\n\"learn_time\"=\"5\"\n"
     "\"B\"=\"2\"\n",
     "Learn_Time", kRegSz, "10",
     "REGEDIT4\n\n[HKEY_CURRENT_USER\\software\\Pelorin]\n\"A\"=\"1\"\n\"learn_time\"=\"10\"\n"
     "\"B\"=\"2\"\n"},
    {"AppendsAfterLastLineOfSection",
     withSection("\"A\"=\"1\"\r\n; comment\r\n\r\n[HKEY_CURRENT_USER\\software\\Other]\r\n"
                 "\"Exam_min\"=\"2\"\r\n"),
     "Exam_min", kRegSz, "300",
     withSection("\"A\"=\"1\"\r\n; comment\r\n\"Exam_min\"=\"300\"\r\n\r\n"
                 "[HKEY_CURRENT_USER\\software\\Other]\r\n\"Exam_min\"=\"2\"\r\n")},
    {"EndsAnUnendedLastLine", withSection("\"A\"=\"1\""), "B", kRegSz, "2",
     withSection("\"A\"=\"1\"\r\n\"B\"=\"2\"\r\n")},
    {"AddsSectionAfterOthers", kHeader + "[HKEY_CURRENT_USER\\software\\Other]\r\n\"x\"=\"0\""s,
     "x", kRegSz, "1",
     kHeader + "[HKEY_CURRENT_USER\\software\\Other]\r\n\"x\"=\"0\"\r\n\r\n"s + kSection +
         "\"x\"=\"1\"\r\n"},
    {"KeepsUnreadableLineOfSameName", withSection("\"x\"=junk\r\n"), "x", kRegSz, "1",
     withSection("\"x\"=junk\r\n\"x\"=\"1\"\r\n")},
    {"ReplacesContinuedHexValue",
     withSection("\"x\"=hex(7):41,00,\\\r\n  00,00\r\n\"y\"=\"2\"\r\n"), "X", kRegSz, "1",
     withSection("\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n")},
    {"WritesToLastOfRepeatedSections",
     withSection("\"x\"=\"1\"\r\n\r\n[hkey_current_user\\SOFTWARE\\pelorin]\r\n\"y\"=\"2\"\r\n"),
     "z", kRegSz, "3",
     withSection("\"x\"=\"1\"\r\n\r\n[hkey_current_user\\SOFTWARE\\pelorin]\r\n\"y\"=\"2\"\r\n"
                 "\"z\"=\"3\"\r\n")},
    {"KeepsUtf8Bom", "\xEF\xBB\xBF" + withSection(""), "x", kRegSz, "1",
     "\xEF\xBB\xBF" + withSection("\"x\"=\"1\"\r\n")},
    {"EscapesText", withSection(""), "Pa\"th", kRegSz, "c:\\dir \"x\"",
     withSection(R"("Pa\"th"="c:\\dir \"x\"")"s + "\r\n")},
    {"TextStopsAtNul", withSection(""), "x", kRegSz, "12\0junk"s, withSection("\"x\"=\"12\"\r\n")},
    {"DefaultValue", withSection(""), "", kRegSz, "d", withSection("@=\"d\"\r\n")},
    {"Dword", withSection(""), "x", kRegDword, "\x2a\0\0\0"s,
     withSection("\"x\"=dword:0000002a\r\n")},
    {"OddSizedDword", withSection(""), "x", kRegDword, "\x2a\0"s,
     withSection("\"x\"=hex(4):2a,00\r\n")},
    {"Binary", withSection(""), "x", kRegBinary, "\x01\xff"s, withSection("\"x\"=hex:01,ff\r\n")},
    {"ExpandString", withSection(""), "x", kRegExpandSz, "%\0\0\0"s,
     withSection("\"x\"=hex(2):25,00,00,00\r\n")},
};

INSTANTIATE_TEST_SUITE_P(Files, FileRegistryWriteTest, ::testing::ValuesIn(kWriteCases),
                         labelOf<WriteCase>);

TEST_F(FileRegistryTest, TextWithLineBreakIsRefusedAndReported) {
    const std::string before = withSection("\"x\"=\"1\"\r\n");
    writeFile(before);
    const RegHandle key = openKey(registry);
    EXPECT_EQ(setValue(registry, key, "x", kRegSz, "a\r\nb"), kRegInvalidParameter);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_THAT(registry.takeWriteFailure().value_or(""), StartsWith(file.string() + ": "));
}

TEST_F(FileRegistryTest, InterruptedWriteLeavesTheOldFileWholeAndIsReported) {
    const std::string before = withSection("\"Learn_Time\"=\"3\"\r\n; keep me\r\n");
    writeFile(before);
    FileRegistry failing(file, [](int fd, std::string_view bytes) {
        writeAllBytes(fd, bytes.substr(0, bytes.size() / 2));
        return EIO;
    });
    const RegHandle key = openKey(failing);
    EXPECT_EQ(setValue(failing, key, "Learn_Time", kRegSz, "9"), kRegCantWrite);

    EXPECT_EQ(fileBytes(), before);
    const auto entries = std::distance(std::filesystem::directory_iterator(file.parent_path()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "the temp file is left behind";
    const auto failure = failing.takeWriteFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_THAT(*failure, StartsWith(file.string() + ": "));
    EXPECT_THAT(*failure, HasSubstr(std::generic_category().message(EIO)));
    EXPECT_EQ(failing.takeWriteFailure(), std::nullopt);
    EXPECT_EQ(query(failing, key, "learn_time").bytes, "3\0"s);
}

TEST_F(FileRegistryTest, FolderThatCannotBeMadeIsReported) {
    dir.write("blocker", "not a folder");
    const std::filesystem::path blockedFile = dir / "blocker" / "Pelorin" / "user.reg";
    FileRegistry blocked(blockedFile);
    RegHandle key = 99;
    std::uint32_t disposition = 0;
    EXPECT_EQ(createKey(blocked, key, disposition), kRegCantWrite);
    EXPECT_EQ(key, kRegNoKey);
    EXPECT_THAT(blocked.takeWriteFailure().value_or(""), StartsWith(blockedFile.string() + ": "));
    EXPECT_EQ(dir.read("blocker"), "not a folder");
}

TEST_F(FileRegistryTest, UnreadableFileCountsAsMissingAndIsNotReplaced) {
    std::filesystem::create_directories(file / "inside");
    EXPECT_EQ(openKey(registry), kRegNoKey);
    RegHandle key = 99;
    std::uint32_t disposition = 0;
    EXPECT_EQ(createKey(registry, key, disposition), kRegCantWrite);
    EXPECT_THAT(registry.takeWriteFailure().value_or(""), StartsWith(file.string() + ": "));
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

struct PathCase {
    const char* label;
    const char* xdgConfigHome;
    const char* home;
    const char* path;
};

class UserRegistryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(UserRegistryPathTest, FollowsTheXdgRules) {
    EXPECT_EQ(userRegistryPath(GetParam().xdgConfigHome, GetParam().home),
              std::filesystem::path(GetParam().path));
}

const PathCase kPathCases[] = {
    {"AbsoluteConfigHome", "/x/cfg", "/home/u", "/x/cfg/Pelorin/user.reg"},
    {"UnsetConfigHome", nullptr, "/home/u", "/home/u/.config/Pelorin/user.reg"},
    {"EmptyConfigHome", "", "/home/u", "/home/u/.config/Pelorin/user.reg"},
    {"RelativeConfigHome", "relative/cfg", "/home/u", "/home/u/.config/Pelorin/user.reg"},
};

INSTANTIATE_TEST_SUITE_P(Environments, UserRegistryPathTest, ::testing::ValuesIn(kPathCases),
                         labelOf<PathCase>);

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserRegistryTest, LivesUnderXdgConfigHome) {
    const TempDir dir;
    const ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
    const auto registry = makeUserRegistry();
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(*registry, key, disposition), kRegSuccess);
    EXPECT_EQ(dir.read("Pelorin/user.reg"), withSection(""));
}

#endif  // _WIN32

}  // namespace

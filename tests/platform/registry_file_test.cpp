// The settings file store on every system: what it reads from the file, and what a save
// writes back, byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry_calls.h"
#include "platform/registry_file.h"
#include "support/bytes_read.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;
using namespace registry_calls;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each UTF-16 code unit as its low byte then its high byte; a surrogate pair stays two units.
std::string utf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// High byte first, the mirror of utf16Le.
std::string utf16Be(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

// Each test gets its own TempDir, and the file lies in a Pelorin folder that does not exist yet,
// so a first save must make it; members start in the order written, dir before file before
// registry.
class FileRegistryTest : public ::testing::Test {
  protected:
    // The same path as file, given relative to the test's folder.
    void writeFile(std::string_view bytes) const { dir.write("Pelorin/user.reg", bytes); }
    std::string fileBytes() const { return dir.read("Pelorin/user.reg"); }

    // Each read opens its own handle and closes it again, so it sees the store as a fresh open
    // would.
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
    // An open of a key with no file behind it fails and must also set the handle to kRegNoKey, not
    // leave the 99.
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, kKeyPath, 0, kAccess, &key), kRegNotFound);
    EXPECT_EQ(key, kRegNoKey);
    // Opening alone never makes the file.
    EXPECT_FALSE(std::filesystem::exists(file));

    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    EXPECT_NE(key, kRegNoKey);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    // A create on no file writes the header and the key's section with no values.
    EXPECT_EQ(fileBytes(), withSection(""));
    EXPECT_EQ(registry.RegCloseKey(key), kRegSuccess);

    // Key paths match whatever their case, so this create finds the key and leaves the bytes
    // alone.
    ASSERT_EQ(createKey(registry, key, disposition, "SOFTWARE\\pelorin"), kRegSuccess);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    EXPECT_EQ(fileBytes(), withSection(""));
    EXPECT_NE(openKey(registry), kRegNoKey);
}

TEST_F(FileRegistryTest, GarbageFileHasNoValuesAndKeepsItsBytesWhenWritten) {
    // The s suffix keeps the NUL and the tail after it in the string; no line of it forms a
    // section the reader takes.
    const std::string garbage = "\x01\x02\xff garbage [\n\"Learn_Time\"\n=\"3\"\r\n\0tail"s;
    writeFile(garbage);
    EXPECT_EQ(openKey(registry), kRegNoKey);

    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Learn_Time", kRegSz, "3"), kRegSuccess);
    // The save keeps every garbage byte and adds a blank line, the section and the value after
    // them.
    EXPECT_EQ(fileBytes(), garbage + "\r\n\r\n" + kSection + "\"Learn_Time\"=\"3\"\r\n");
    // Value names match whatever their case, and text is returned with its closing NUL.
    EXPECT_EQ(query(registry, key, "learn_time").bytes, "3\0"s);
}

struct SectionCase {
    const char* label;
    const char* path;
    RegStatus status;
};

class FileRegistryOpenTest : public FileRegistryTest,
                             public ::testing::WithParamInterface<SectionCase> {};

// A key exists when a section names it or any key below it, compared whatever the case and only by
// whole path parts, so "software\Pel" finds nothing.
TEST_P(FileRegistryOpenTest, KeyExistsWhenItOrASubKeyHasASection) {
    writeFile(kHeader + "[HKEY_CURRENT_USER\\Software\\Pelorin]\r\n\r\n"s +
              "[hkey_current_user\\SOFTWARE\\Other\\Deep]\r\n");
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, GetParam().path, 0, kAccess, &key),
              GetParam().status);
    // The handle is kRegNoKey exactly when the open fails.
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
    // Lines that follow the Pelorin section in the file written.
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

// Type and bytes are checked only for a value that is found.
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

// A dword is stored little-endian, so dword:0000012c (300) reads as 2c 01 00 00. A line ending in
// a backslash goes on in the next line, with CRLF or LF. hex(1) holds UTF-16 text and is returned
// as UTF-8. Of two readable lines for one name the later wins, but an unreadable later line does
// not hide the earlier one. Every malformed line and every value in another or a deeper section
// reads as not found.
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

// Whatever the file's encoding, the value comes back as a text value in UTF-8 with its NUL.
TEST_P(FileRegistryEncodingTest, ReadsTheValue) {
    writeFile(GetParam().file);
    const Queried value = read("name");
    EXPECT_EQ(value.status, kRegSuccess);
    EXPECT_EQ(value.type, kRegSz);
    EXPECT_EQ(value.bytes, GetParam().text + '\0');
}

// Files are UTF-8 with or without a byte-order mark, or UTF-16 in either byte order with one; the
// header line may be absent, the last line may lack its end, and a lone surrogate reads as U+FFFD.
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
    {"Utf16BeCrlf",
     utf16Be(u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n"
             u"[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"Пётр 😀\"\r\n"),
     "Пётр 😀"},
    {"Utf16BeBrokenSurrogate",
     utf16Be(u"\uFEFF[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"a") + "\xdc\x00"s +
         utf16Be(u"b\"\r\n"),
     "a\uFFFDb"},
};

INSTANTIATE_TEST_SUITE_P(Files, FileRegistryEncodingTest, ::testing::ValuesIn(kEncodingCases),
                         labelOf<EncodingCase>);

// A save writes the file back as it was read: its encoding, its byte-order mark and its line
// ends, a line it gains included.
struct RewriteCase {
    const char* label;
    std::string before;
    // The case's before, with the new value added.
    std::string after;  // once Test_Number is set to 7
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryRewriteTest : public FileRegistryTest,
                                public ::testing::WithParamInterface<RewriteCase> {};

// Name must still read the same after the save, so the rewrite must not have changed the text's
// encoding.
TEST_P(FileRegistryRewriteTest, KeepsTheEncodingAndLineEnds) {
    writeFile(GetParam().before);
    const RegHandle key = openKey(registry);
    ASSERT_EQ(setValue(registry, key, "Test_Number", kRegSz, "7"), kRegSuccess);
    EXPECT_EQ(fileBytes(), GetParam().after);
    EXPECT_EQ(read("Name").bytes, "Пётр\0"s);
    EXPECT_EQ(read("Test_Number").bytes, "7\0"s);
}

// Ends with a comment line, so the new value must go after it, the last line of the section.
const std::u16string kUtf16Lines =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Name\"=\"Пётр\"\r\n; note\r\n";
// Has no final line end: the save ends the last line with the file's own LF before adding the new
// one.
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
        RewriteCase{"Utf16BeWithCrlf", utf16Be(u"\uFEFF" + kUtf16Lines),
                    utf16Be(u"\uFEFF" + kUtf16Lines + u"\"Test_Number\"=\"7\"\r\n")},
        RewriteCase{"Utf16BeWithLfAndNoLastLineEnd", utf16Be(u"\uFEFF" + kUtf16LfLines),
                    utf16Be(u"\uFEFF" + kUtf16LfLines + u"\n\"Test_Number\"=\"7\"\n")},
        RewriteCase{"Utf8WithLf", kUtf8LfLines, kUtf8LfLines + "\"Test_Number\"=\"7\"\n"},
        RewriteCase{"Utf8WithBomAndLf", "\xEF\xBB\xBF" + kUtf8LfLines,
                    "\xEF\xBB\xBF" + kUtf8LfLines + "\"Test_Number\"=\"7\"\n"},
        RewriteCase{"Utf8WithCrlf", withSection("\"Name\"=\"Пётр\"\r\n"),
                    withSection("\"Name\"=\"Пётр\"\r\n\"Test_Number\"=\"7\"\r\n")}),
    labelOf<RewriteCase>);

struct WriteCase {
    const char* label;
    // An empty string is an empty file, and it gives the same result as no file.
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

// The key is created first, so each case writes into a section that exists.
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
    // A write that succeeded leaves no failure to take.
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

// A replaced value keeps its line's place, the name's spelling and its line end. A new value goes
// after the section's last line, which may be a comment, ahead of the blank line before the next
// section. An unreadable line of the same name stays. A continued hex value is replaced by one
// line. The last of repeated sections gets the new value. Text stops at its first NUL. A dword
// that is not four bytes is written as hex(4).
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

// Another program's text with a broken surrogate (a high one alone, a low one alone) is no
// character at all; a save of another value keeps its code units as they were, in either byte
// order, and so does an odd last byte, which belongs to no code unit.
struct ForeignBytesCase {
    const char* label;
    std::string before;
    std::string after;  // once Test_Number is set to 7
};

void PrintTo(const ForeignBytesCase& c, std::ostream* out) {
    *out << c.label;
}

class FileRegistryForeignBytesTest : public FileRegistryTest,
                                     public ::testing::WithParamInterface<ForeignBytesCase> {};

// The save must keep every byte of the Other value as it was.
TEST_P(FileRegistryForeignBytesTest, SurviveASaveByteForByte) {
    writeFile(GetParam().before);
    const RegHandle key = openKey(registry);
    ASSERT_NE(key, kRegNoKey);
    ASSERT_EQ(setValue(registry, key, "Test_Number", kRegSz, "7"), kRegSuccess);
    EXPECT_EQ(fileBytes(), GetParam().after);
    // Each lone surrogate reads as U+FFFD, so the value reads as a, U+FFFD, b, U+FFFD, c.
    EXPECT_EQ(read("Other").bytes, "a\uFFFDb\uFFFDc\0"s);
}

// Ends inside the Other value's text, so the surrogate bytes put after it fall in that value.
const std::u16string kForeignStart =
    u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Other\"=\"a";
const std::u16string kForeignEnd = u"c\"\r\n";

const std::string kLoneSurrogatesLe =
    utf16Le(kForeignStart) + "\x00\xd8"s + utf16Le(u"b") + "\x00\xdc"s + utf16Le(kForeignEnd);
const std::string kLoneSurrogatesBe =
    utf16Be(kForeignStart) + "\xd8\x00"s + utf16Be(u"b") + "\xdc\x00"s + utf16Be(kForeignEnd);

// The new line goes before the odd byte, which stays after it.
INSTANTIATE_TEST_SUITE_P(
    Files, FileRegistryForeignBytesTest,
    ::testing::Values(ForeignBytesCase{"Utf16LeLoneSurrogates", kLoneSurrogatesLe,
                                       kLoneSurrogatesLe + utf16Le(u"\"Test_Number\"=\"7\"\r\n")},
                      ForeignBytesCase{"Utf16BeLoneSurrogates", kLoneSurrogatesBe,
                                       kLoneSurrogatesBe + utf16Be(u"\"Test_Number\"=\"7\"\r\n")},
                      // The odd byte stays the file's last.
                      ForeignBytesCase{
                          "Utf16LeOddLastByte", kLoneSurrogatesLe + "\x7f",
                          kLoneSurrogatesLe + utf16Le(u"\"Test_Number\"=\"7\"\r\n") + "\x7f"}),
    labelOf<ForeignBytesCase>);

// Another program edits the file in place and keeps its length: what it wrote is read, and the
// next save keeps it rather than writing the value read before back over it.
TEST_F(FileRegistryTest, AnOutsideEditOfTheSameLengthIsReadAndKeptByTheNextSave) {
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Test_Number", kRegSz, "7"), kRegSuccess);
    ASSERT_EQ(query(registry, key, "test_number").bytes, "7\0"s);
    const std::string edited = withSection("\"Test_Number\"=\"8\"\r\n");
    // Same length, so the file's size cannot give the edit away.
    ASSERT_EQ(fileBytes().size(), edited.size());

    writeFile(edited);

    // The store must read the file again and not answer from what it read before.
    EXPECT_EQ(query(registry, key, "test_number").bytes, "8\0"s);
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "5"), kRegSuccess);
    // The save starts from the edited text: the 8 stays and the new value is added.
    EXPECT_EQ(fileBytes(), withSection("\"Test_Number\"=\"8\"\r\n\"Exam_min\"=\"5\"\r\n"));
}

// A file that last changed long before it is read is not read again while it stays the same
// file. A same-length edit in place whose modification time is put back, as cp -p, rsync -t
// or a backup tool leave it, still changes the file's change time, which nothing can set: it
// is read, and the next save keeps it rather than the values read before.
TEST_F(FileRegistryTest, ASettledFileEditedInPlaceWithItsTimePutBackIsReadAgain) {
    writeFile(withSection("\"Test_Number\"=\"7\"\r\n"));
    const auto modified = std::filesystem::last_write_time(file);
    // A clock an hour ahead makes the file look as if it changed long before it was read.
    FileRegistry later(file, writeAllBytes,
                       [] { return std::chrono::system_clock::now() + std::chrono::hours(1); });
    const RegHandle key = openKey(later);
    ASSERT_EQ(query(later, key, "test_number").bytes, "7\0"s);

    writeFile(withSection("\"Test_Number\"=\"8\"\r\n"));
    // Only the modification time is put back, so only the change time tells of the edit.
    std::filesystem::last_write_time(file, modified);

    EXPECT_EQ(query(later, key, "test_number").bytes, "8\0"s);
    ASSERT_EQ(setValue(later, key, "Exam_min", kRegSz, "5"), kRegSuccess);
    EXPECT_EQ(fileBytes(), withSection("\"Test_Number\"=\"8\"\r\n\"Exam_min\"=\"5\"\r\n"));
}

struct FrozenTimesCase {
    const char* name;
    // false is a stamp whose times do not follow the content.
    bool timesKept;      // as the file system's type tells
    std::int64_t times;  // what it keeps for the file, whatever is written
};

void PrintTo(const FrozenTimesCase& c, std::ostream* out) {
    *out << c.name;
}

class FileRegistryFrozenTimesTest : public FileRegistryTest,
                                    public ::testing::WithParamInterface<FrozenTimesCase> {};

// A file system whose times never move (fusefat) or that keeps none leaves a same-length edit
// in place with the stamp it had: the edit is read all the same, and the next save keeps it
// rather than the value read before.
TEST_P(FileRegistryFrozenTimesTest, ASameLengthEditIsReadAndKept) {
    writeFile(withSection("\"Test_Number\"=\"7\"\r\n"));
    const FrozenTimesCase frozen = GetParam();
    // The stamp function gives each open the same times, so the stamp never tells of the edit.
    FileRegistry reader(
        file, writeAllBytes,
        [] { return std::chrono::system_clock::now() + std::chrono::hours(1); },
        [frozen](const DataFile& opened) {
            std::optional<FileStamp> stamp = opened.stamp();
            if (stamp) {
                // Both times are set the same, so neither shows a change.
                stamp->modified = stamp->changed = frozen.times;
                stamp->timesKept = frozen.timesKept;
            }
            return stamp;
        });
    const RegHandle key = openKey(reader);
    ASSERT_EQ(query(reader, key, "test_number").bytes, "7\0"s);

    writeFile(withSection("\"Test_Number\"=\"8\"\r\n"));

    EXPECT_EQ(query(reader, key, "test_number").bytes, "8\0"s);
    ASSERT_EQ(setValue(reader, key, "Exam_min", kRegSz, "5"), kRegSuccess);
    EXPECT_EQ(fileBytes(), withSection("\"Test_Number\"=\"8\"\r\n\"Exam_min\"=\"5\"\r\n"));
}

// TimesThatNeverMove is an hour or more old and yet flagged as not kept; NoTimesAtAll keeps its
// flag but every time is zero.
INSTANTIATE_TEST_SUITE_P(FileSystems, FileRegistryFrozenTimesTest,
                         ::testing::Values(FrozenTimesCase{"TimesThatNeverMove", false,
                                                           1'600'000'000'000'000'000},
                                           FrozenTimesCase{"NoTimesAtAll", true, 0}),
                         CaseName());

#ifdef __linux__
// Writes held together read the file once, for the first of them, and save it once, at the end;
// meanwhile they read back as written.
TEST_F(FileRegistryTest, HeldWritesReadTheFileOnceAndSaveItOnce) {
    // A one-megabyte comment makes each read of the file show clearly in bytesReadSoFar.
    const std::string comment = "; " + std::string(1 << 20, 'x') + "\r\n";
    writeFile(withSection(comment));
    int saves = 0;
    // Counts saves and passes the bytes on to writeAllBytes.
    FileRegistry counted(file, [&saves](int fd, std::string_view bytes) {
        ++saves;
        return writeAllBytes(fd, bytes);
    });
    const std::uint64_t before = bytesReadSoFar();
    {
        // Saves wait until held goes out of scope at the closing brace.
        const HeldWrites held(counted);
        RegHandle key = kRegNoKey;
        std::uint32_t disposition = 0;
        ASSERT_EQ(createKey(counted, key, disposition), kRegSuccess);
        for (const char* name : {"Learn_Time", "Test_Number", "Test_DontAsk"}) {
            ASSERT_EQ(setValue(counted, key, name, kRegSz, "1"), kRegSuccess);
        }
        // The three values are not saved yet, but reading one gives what was written.
        EXPECT_EQ(query(counted, openKey(counted), "test_dontask").bytes, "1\0"s);
        EXPECT_EQ(saves, 0);
    }

    EXPECT_EQ(saves, 1);
    // Less than twice the file's size read means it was read once, not once for each write.
    EXPECT_LT(bytesReadSoFar() - before, 2 * comment.size());
    EXPECT_EQ(fileBytes(), withSection(comment + "\"Learn_Time\"=\"1\"\r\n\"Test_Number\"=\"1\"\r\n"
                                                 "\"Test_DontAsk\"=\"1\"\r\n"));
}

struct RereadCase {
    const char* name;
    // An hour ahead makes the file look settled; zero makes it look just changed.
    std::chrono::hours readerAhead;  // how far the reader's clock is ahead of the file's change
    bool readAgain;
};

class FileRegistryRereadTest : public FileRegistryTest,
                               public ::testing::WithParamInterface<RereadCase> {};

// A settled file is read once however many values are asked of it; one that changed just
// before it was read is read for each, since its times may not yet tell a change.
TEST_P(FileRegistryRereadTest, ASettledFileIsReadOnce) {
    const std::string comment = "; " + std::string(1 << 20, 'x') + "\r\n";
    writeFile(withSection("\"Test_Number\"=\"7\"\r\n" + comment));
    const auto ahead = GetParam().readerAhead;
    FileRegistry reader(file, writeAllBytes,
                        [ahead] { return std::chrono::system_clock::now() + ahead; });
    const RegHandle key = openKey(reader);
    ASSERT_EQ(query(reader, key, "test_number").bytes, "7\0"s);
    const std::uint64_t before = bytesReadSoFar();
    ASSERT_EQ(query(reader, key, "test_number").bytes, "7\0"s);
    // The second query reads the file again only when the first read found it not settled.
    EXPECT_EQ(bytesReadSoFar() - before > comment.size(), GetParam().readAgain);
}

INSTANTIATE_TEST_SUITE_P(Clocks, FileRegistryRereadTest,
                         ::testing::Values(RereadCase{"Settled", std::chrono::hours(1), false},
                                           RereadCase{"JustChanged", std::chrono::hours(0), true}),
                         CaseName());
#endif

// Known by its stamp only once it changed more than 3 s before it was read; nanoseconds on
// either side of the edge, and a change after the read (a clock set back).
struct SettledCase {
    const char* name;
    std::int64_t changedBeforeRead;  // nanoseconds
    bool settled;
};

class SettledStampTest : public ::testing::TestWithParam<SettledCase> {};

TEST_P(SettledStampTest, OnlyAFileChangedWellBeforeItsReadIsSettled) {
    // A fixed read time in nanoseconds, so each case gives its change time as an exact offset.
    const std::int64_t readAt = 1'700'000'000'000'000'000;
    FileStamp stamp;
    stamp.changed = readAt - GetParam().changedBeforeRead;
    // Modification and change time are set equal, so only their distance from readAt decides.
    stamp.modified = stamp.changed;
    EXPECT_EQ(settledWhenRead(stamp, readAt), GetParam().settled);
}

constexpr std::int64_t kSecond = 1'000'000'000;

// Times the file system does not keep, or keeps at nothing, never settle a file, however old.
TEST(UntrustedStampTest, TimesThatDoNotFollowTheContentNeverSettle) {
    const std::int64_t readAt = 1'700'000'000'000'000'000;
    FileStamp frozen;
    // An hour old, which would settle a file whose times were kept.
    frozen.modified = frozen.changed = readAt - 3600 * 1'000'000'000LL;
    frozen.timesKept = false;
    // Left with no fields set: it too must never settle.
    FileStamp none;

    EXPECT_FALSE(settledWhenRead(frozen, readAt));
    EXPECT_FALSE(settledWhenRead(none, readAt));
}

// Settled only when the change is more than three seconds old: three seconds plus one nanosecond
// is, exactly three seconds is not, and a change after the read never is.
INSTANTIATE_TEST_SUITE_P(
    Edge, SettledStampTest,
    ::testing::Values(SettledCase{"AnHourBefore", 3600 * kSecond, true},
                      SettledCase{"JustOverThreeSeconds", 3 * kSecond + 1, true},
                      SettledCase{"ThreeSeconds", 3 * kSecond, false},
                      SettledCase{"JustUnderThreeSeconds", 3 * kSecond - 1, false},
                      SettledCase{"TwoSecondsAsFatKeepsThem", 2 * kSecond, false},
                      SettledCase{"AtTheRead", 0, false},
                      SettledCase{"AfterTheRead", -kSecond, false}),
    CaseName());

TEST_F(FileRegistryTest, TextWithLineBreakIsRefusedAndReported) {
    const std::string before = withSection("\"x\"=\"1\"\r\n");
    writeFile(before);
    const RegHandle key = openKey(registry);
    // Text with a line break is refused before anything is written.
    EXPECT_EQ(setValue(registry, key, "x", kRegSz, "a\r\nb"), kRegInvalidParameter);
    EXPECT_EQ(fileBytes(), before);
    // The failure message begins with the file's path and ": ".
    EXPECT_THAT(registry.takeWriteFailure().value_or(""), StartsWith(file.string() + ": "));
}

TEST_F(FileRegistryTest, InterruptedWriteLeavesTheOldFileWholeAndIsReported) {
    const std::string before = withSection("\"Learn_Time\"=\"3\"\r\n; keep me\r\n");
    writeFile(before);
    // Writes half of the new bytes and then fails, as an interrupted write would.
    FileRegistry failing(file, [](int fd, std::string_view bytes) {
        writeAllBytes(fd, bytes.substr(0, bytes.size() / 2));
        return EIO;
    });
    const RegHandle key = openKey(failing);
    EXPECT_EQ(setValue(failing, key, "Learn_Time", kRegSz, "9"), kRegCantWrite);

    // The old file stays whole, so the half write went somewhere other than the file itself.
    EXPECT_EQ(fileBytes(), before);
    // Only the settings file may be left in the folder.
    const auto entries = std::distance(std::filesystem::directory_iterator(file.parent_path()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "the temp file is left behind";
    const auto failure = failing.takeWriteFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_THAT(*failure, StartsWith(file.string() + ": "));
    EXPECT_THAT(*failure, HasSubstr(std::generic_category().message(EIO)));
    // Taking the failure clears it, so a second take gives nothing.
    EXPECT_EQ(failing.takeWriteFailure(), std::nullopt);
    // The failed value is not kept: the store still gives 3.
    EXPECT_EQ(query(failing, key, "learn_time").bytes, "3\0"s);
}

TEST_F(FileRegistryTest, FolderThatCannotBeMadeIsReported) {
    // A plain file where the Pelorin folder's parent should be, so the folder cannot be made.
    dir.write("blocker", "not a folder");
    const std::filesystem::path blockedFile = dir / "blocker" / "Pelorin" / "user.reg";
    FileRegistry blocked(blockedFile);
    RegHandle key = 99;
    std::uint32_t disposition = 0;
    EXPECT_EQ(createKey(blocked, key, disposition), kRegCantWrite);
    EXPECT_EQ(key, kRegNoKey);
    EXPECT_THAT(blocked.takeWriteFailure().value_or(""), StartsWith(blockedFile.string() + ": "));
    // The failed create leaves the file in the way untouched.
    EXPECT_EQ(dir.read("blocker"), "not a folder");
}

TEST_F(FileRegistryTest, UnreadableFileCountsAsMissingAndIsNotReplaced) {
    // The settings path is a folder, which cannot be read as the file.
    std::filesystem::create_directories(file / "inside");
    EXPECT_EQ(openKey(registry), kRegNoKey);
    RegHandle key = 99;
    std::uint32_t disposition = 0;
    // A create must not replace the folder with a file; it fails and reports the path.
    EXPECT_EQ(createKey(registry, key, disposition), kRegCantWrite);
    EXPECT_THAT(registry.takeWriteFailure().value_or(""), StartsWith(file.string() + ": "));
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

}  // namespace

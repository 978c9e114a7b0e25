/*
 * Checks how ansiCodePageForLocale picks a Windows ANSI code page for a locale name, and how
 * CodePage converts between UTF-8 and single-byte text. Parameterized suites run tables of cases
 * through fromUtf8 and toUtf8. The tables cover exact round trips, lossy writes where missing or
 * malformed characters become "?", byte-by-byte sweeps of each code page, letters spelled as a
 * base plus marks, and the exact set of undefined bytes. The two constants under the _WIN32 switch
 * hold the expectations where the system's own tables differ, so one test body serves both
 * platforms.
 */
#include "platform/code_page.h"

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

// Where the systems' own code page tables differ.
#ifdef _WIN32
// Windows has U+05BA at 0xCA of 1255.
constexpr char kUndefinedBytesOf1255[] =
    "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F"
    "\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF";
// Unicode's composition, used on Windows, keeps letter and point apart.
constexpr char kPointedShin[] = "\u05E9\u05C1";
#else
// glibc's table of 1255 leaves 0xCA undefined.
constexpr char kUndefinedBytesOf1255[] =
    "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA"
    "\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF";
// glibc joins a pointed Hebrew letter into its presentation form.
constexpr char kPointedShin[] = "\uFB2A";
#endif

// One row of the locale table: the name exactly as passed to ansiCodePageForLocale, and the code
// page number it must return.
struct LocaleCase {
    std::string locale;
    int codePage;
};

// The locale's name with every character other than a letter or digit as "_": "sr_RS_latin".
std::string localeCaseName(const testing::TestParamInfo<LocaleCase>& test) {
    // gtest test names must be non-empty and hold only letters, digits and underscores, hence
    // "Empty" for the empty locale and the loop below for the rest.
    std::string name = test.param.locale.empty() ? "Empty" : test.param.locale;
    for (char& c : name) {
        // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which isalnum
        // does not accept.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

class AnsiCodePageTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(AnsiCodePageTest, PicksTheCodePageWindowsGivesTheLanguage) {
    // The locale is streamed into the failure message, so a failing row is named by its input and
    // not only by its mangled test name.
    EXPECT_EQ(ansiCodePageForLocale(GetParam().locale), GetParam().codePage) << GetParam().locale;
}

// The rows mix "_" and "-" separators, a case-swapped "RU_ru", encoding suffixes, @ modifiers and
// script subtags. A modifier or script decides over the country: "sr_RS" expects 1251 but
// "sr_RS@latin" 1250, and "uz_UZ" expects 1254 but "uz_UZ.UTF-8@cyrillic" 1251. "ja_JP", "C",
// "POSIX" and the empty name all fall back to 1252.
INSTANTIATE_TEST_SUITE_P(
    Locales, AnsiCodePageTest,
    testing::Values(LocaleCase{"ru_RU.UTF-8", 1251}, LocaleCase{"uk_UA", 1251},
                    LocaleCase{"be-BY", 1251}, LocaleCase{"bg", 1251}, LocaleCase{"RU_ru", 1251},
                    LocaleCase{"sr_RS", 1251}, LocaleCase{"sr_RS@latin", 1250},
                    LocaleCase{"sr-Latn-RS", 1250}, LocaleCase{"uz_UZ", 1254},
                    LocaleCase{"uz_UZ.UTF-8@cyrillic", 1251}, LocaleCase{"az-Cyrl-AZ", 1251},
                    LocaleCase{"pl_PL.UTF-8", 1250}, LocaleCase{"cs_CZ", 1250},
                    LocaleCase{"hu_HU", 1250}, LocaleCase{"el_GR", 1253}, LocaleCase{"tr_TR", 1254},
                    LocaleCase{"he_IL", 1255}, LocaleCase{"ar_EG", 1256}, LocaleCase{"fa_IR", 1256},
                    LocaleCase{"lt_LT", 1257}, LocaleCase{"lv_LV", 1257}, LocaleCase{"et_EE", 1257},
                    LocaleCase{"vi_VN", 1258}, LocaleCase{"th_TH", 874}, LocaleCase{"en_US", 1252},
                    LocaleCase{"de_DE.UTF-8", 1252}, LocaleCase{"fr", 1252},
                    LocaleCase{"ja_JP", 1252}, LocaleCase{"C", 1252}, LocaleCase{"POSIX", 1252},
                    LocaleCase{"", 1252}),
    localeCaseName);

// A text given once in UTF-8 and once in the code page's bytes, so that each row is checked in
// both directions; name becomes the gtest name.
struct ConversionCase {
    const char* name;
    int codePage;
    std::string utf8;
    std::string bytes;
};

class CodePageRoundTripTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(CodePageRoundTripTest, ConvertsBothWays) {
    const ConversionCase& c = GetParam();
    const CodePage codePage(c.codePage);
    // Both directions on the same row. A byte that reads back as a different character fails the
    // second check even when the first one passes.
    EXPECT_EQ(codePage.fromUtf8(c.utf8), c.bytes);
    EXPECT_EQ(codePage.toUtf8(c.bytes), c.utf8);
}

// The split literals stop a hex escape from swallowing the next letter. "\xE9e" would be read as
// one escape, because "e" is a hex digit. The "Empty" row checks that empty input gives empty
// output both ways.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageRoundTripTest,
    testing::Values(ConversionCase{"CyrillicName", 1251, "Пётр Иванов",
                                   "\xCF\xB8\xF2\xF0 \xC8\xE2\xE0\xED\xEE\xE2"},
                    ConversionCase{"CyrillicSigns", 1251, "Ёж № 5, €", "\xA8\xE6 \xB9 5, \x88"},
                    ConversionCase{"GermanName", 1252, "Jörg Müller", "J\xF6rg M\xFCller"},
                    ConversionCase{"WesternLettersAndSigns", 1252, "Crème brûlée, Straße € Œ",
                                   "Cr\xE8me br\xFBl\xE9"
                                   "e, Stra\xDF"
                                   "e \x80 \x8C"},
                    ConversionCase{"Polish", 1250, "Łódź", "\xA3\xF3\x64\x9F"},
                    ConversionCase{"Greek", 1253, "Αθήνα", "\xC1\xE8\xDE\xED\xE1"},
                    ConversionCase{"AsciiDate", 1252, "11.12.2023", "11.12.2023"},
                    ConversionCase{"Empty", 1251, "", ""}),
    CaseName());

// Same shape as ConversionCase, but only fromUtf8 is checked, because the question marks cannot be
// read back to the original text.
struct LossyCase {
    const char* name;
    int codePage;
    std::string utf8;
    std::string bytes;
};

class CodePageLossTest : public testing::TestWithParam<LossyCase> {};

TEST_P(CodePageLossTest, MissingAndMalformedCharactersBecomeQuestionMarks) {
    EXPECT_EQ(CodePage(GetParam().codePage).fromUtf8(GetParam().utf8), GetParam().bytes);
}

// "CjkIn1251" keeps the Cyrillic letters and the space and replaces each of the two CJK
// characters. "NotUtf8Byte" splits its literal because "b" would otherwise extend the \xFF escape.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageLossTest,
                         testing::Values(LossyCase{"CyrillicIn1252", 1252, "Пётр", "????"},
                                         LossyCase{"AccentIn1251", 1251, "José", "Jos?"},
                                         LossyCase{"EmojiIn1252", 1252, "a😀b", "a?b"},
                                         LossyCase{"CjkIn1251", 1251, "Ян 日本", "\xDF\xED ??"},
                                         LossyCase{"NotUtf8Byte", 1252,
                                                   "a\xFF"
                                                   "b",
                                                   "a?b"},
                                         LossyCase{"CutAtTheEnd", 1252, "ok\xD0", "ok?"},
                                         LossyCase{"CutInTheMiddle", 1252, "x\xE2\x82y", "x??y"}),
                         CaseName());

// Every byte a code page defines survives the trip to UTF-8 and back.
class CodePageBytesTest : public testing::TestWithParam<int> {};

// Sweeps bytes 0x20 to 0xFF through toUtf8. Any byte that reads as something other than "?" counts
// as defined and must come back unchanged from fromUtf8. Control bytes below 0x20 are left out of
// the sweep.
TEST_P(CodePageBytesTest, DefinedBytesRoundTrip) {
    const CodePage codePage(GetParam());
    int defined = 0;
    for (int value = 0x20; value <= 0xFF; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string utf8 = codePage.toUtf8(byte);
        // toUtf8 must never drop a byte; an undefined one still yields "?". ASSERT stops the sweep
        // at the first empty result.
        ASSERT_FALSE(utf8.empty()) << "byte " << value;
        // 0x3F reads as "?" itself, so it is never counted or round-tripped here.
        if (utf8 != "?") {
            ++defined;
            EXPECT_EQ(codePage.fromUtf8(utf8), byte) << "byte " << value;
        }
    }
    // ASCII and at least half of the upper half, so the loop above cannot pass on "?" alone
    EXPECT_GE(defined, 0x60 + 0x40);
}

// Test names come out as "CodePage874", "CodePage1250" and so on.
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageBytesTest,
                         testing::Values(874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258),
                         [](const testing::TestParamInfo<int>& test) {
                             return "CodePage" + std::to_string(test.param);
                         });

// glibc spells a Vietnamese letter the code page lacks as base letter + tone mark, and joins
// them again on the way back; the program does the same on Windows.
TEST(CodePageTest, VietnameseLettersSplitIntoBaseAndToneMark) {
    // Uses 1258, the code page whose letters fromUtf8 may split into a base byte and a tone-mark
    // byte.
    const CodePage codePage(1258);
    const std::string bytes = codePage.fromUtf8("Nguyễn");
    EXPECT_EQ(bytes, "Nguy\xEA\xDEn");
    // toUtf8 must give back the very UTF-8 that went in, so the two bytes are joined again rather
    // than read as a letter plus a separate mark.
    EXPECT_EQ(codePage.toUtf8(bytes), "Nguyễn");
}

TEST(CodePageTest, UndefinedBytesReadAsQuestionMarks) {
    // An undefined byte between two defined ones becomes "?" and leaves its neighbours as they
    // are.
    EXPECT_EQ(CodePage(1252).toUtf8("a\x81z"), "a?z");
    EXPECT_EQ(CodePage(1251).toUtf8("\x98"), "?");
}

struct SpelledCase {
    const char* label;
    int codePage;
    std::string utf8;
    std::string bytes;
};

class CodePageSpellingTest : public testing::TestWithParam<SpelledCase> {};

TEST_P(CodePageSpellingTest, LetterTheCodePageLacksIsWrittenAsBaseAndMarksWhereItCan) {
    // Only fromUtf8 is checked, because different inputs give the same bytes. The Hebrew
    // presentation form and letter-plus-point both give "\xF9\xD1", so no single reading back
    // exists.
    EXPECT_EQ(CodePage(GetParam().codePage).fromUtf8(GetParam().utf8), GetParam().bytes);
}

// The base keeps as many marks as the code page has a letter for; a mark the code page lacks
// leaves the letter to "?", and a loose mark stays loose.
const SpelledCase kSpelledCases[] = {
    {"VietnameseTwoMarks", 1258, "Ằ ẫ", "\xC3\xCC \xE2\xDE"},
    {"VietnameseDotBelow", 1258, "ạ", "a\xF2"},
    {"LetterOfTheCodePage", 1258, "À", "\xC0"},
    {"OtherLatinLetter", 1258, "ǹ", "n\xCC"},
    {"HebrewPresentationForm", 1255, "\uFB2A", "\xF9\xD1"},
    {"HebrewLetterAndPoint", 1255, "\u05E9\u05C1", "\xF9\xD1"},
    {"MarkTheCodePageLacks", 1252, "ǎ", "?"},
    {"LooseMarkAfterLetter", 1252, "e\u0301", "e?"},
    {"SignThatIsALetterElsewhere", 1252, "\u212B", "?"},
};

// The label is used as the test name unchanged, so each label must already be letters and digits
// only.
std::string spelledLabel(const testing::TestParamInfo<SpelledCase>& test) {
    return test.param.label;
}

INSTANTIATE_TEST_SUITE_P(Letters, CodePageSpellingTest, testing::ValuesIn(kSpelledCases),
                         spelledLabel);

// For one code page, the bytes that toUtf8 must read as "?". Every byte from 0x80 that is not
// listed must read as something else.
struct UndefinedCase {
    int codePage;
    std::string undefined;  // every byte from 0x80 up that the code page leaves undefined
};

class CodePageUndefinedBytesTest : public testing::TestWithParam<UndefinedCase> {};

TEST_P(CodePageUndefinedBytesTest, OnlyUndefinedBytesReadAsQuestionMarks) {
    const CodePage codePage(GetParam().codePage);
    // Only the upper half is swept, since every listed byte is 0x80 or above.
    for (int value = 0x80; value <= 0xFF; ++value) {
        const char byte = static_cast<char>(value);
        // find tells whether the byte is on the list. Comparing the two booleans catches both a
        // defined byte read as "?" and a listed byte given a character.
        const bool undefined = GetParam().undefined.find(byte) != std::string::npos;
        EXPECT_EQ(codePage.toUtf8(std::string(1, byte)) == "?", undefined) << "byte " << value;
    }
}

// 1256's empty list means that every byte from 0x80 to 0xFF must read as a character. The 1255 row
// takes whichever list the _WIN32 switch chose.
const UndefinedCase kUndefinedCases[] = {
    {874,
     "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99"
     "\x9A\x9B\x9C\x9D\x9E\x9F\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF"},
    {1250, "\x81\x83\x88\x90\x98"},
    {1251, "\x98"},
    {1252, "\x81\x8D\x8F\x90\x9D"},
    {1253, "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F\xAA\xD2\xFF"},
    {1254, "\x81\x8D\x8E\x8F\x90\x9D\x9E"},
    {1255, kUndefinedBytesOf1255},
    {1256, ""},
    {1257, "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F\xA1\xA5"},
    {1258, "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E"},
};

// Names the cases "CP874", "CP1250" and so on, which keeps them apart from CodePageBytesTest's
// "CodePage" names.
std::string codePageLabel(const testing::TestParamInfo<UndefinedCase>& test) {
    return "CP" + std::to_string(test.param.codePage);
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageUndefinedBytesTest, testing::ValuesIn(kUndefinedCases),
                         codePageLabel);

// Either way the system joins a pointed Hebrew letter, the bytes come back the same.
TEST(CodePageTest, PointedHebrewLetterReadsBackAsTheSystemJoinsIt) {
    const CodePage codePage(1255);
    const std::string text = kPointedShin;
    // The same two bytes read as the platform's form of the pointed letter, which is why the
    // expected text comes from kPointedShin.
    EXPECT_EQ(codePage.toUtf8("\xF9\xD1"), text);
    // Writing that form back must give the same two bytes, so the bytes round-trip on either
    // platform even though the UTF-8 in between differs.
    EXPECT_EQ(codePage.fromUtf8(text), "\xF9\xD1");
}

}  // namespace

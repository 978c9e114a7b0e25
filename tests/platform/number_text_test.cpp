/*
 * Parameterised cases pin down the number text routines: readNumber takes only plain decimal text
 * in the given separator, with surrounding whitespace and one leading sign allowed; roundHalfEven
 * sends exact halves to the even neighbour; toInt16 and toUInt8 round first and only then check
 * the range; formatNumber rounds to at most the decimals asked, drops trailing zeros and gives
 * huge values as whole digits. Each table feeds one TEST_P, and a name function turns each case
 * into a test name built from spelledText, spelledNumber and withSeparator, so a failing case is
 * known by its input.
 */
#include "platform/number_text.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

// An empty expected means the text must be refused.
struct ReadCase {
    std::string text;
    std::string separator;
    std::optional<double> expected;
};

// Lets the test framework print a case as its text and separator in a failure message rather than
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << '"' << c.text << "\" with separator \"" << c.separator << '"';
}

// "2Comma5WithPoint"; a text too long to spell is named by its length.
std::string readCaseName(const testing::TestParamInfo<ReadCase>& test) {
    const std::string& text = test.param.text;
    // The cut is at 24 characters: the 401-character kLongDigits is named from its length alone,
    // while every other text is spelled out.
    const std::string spelled =
        text.size() > 24 ? std::to_string(text.size()) + "Characters" : spelledText(text);
    return spelled + withSeparator(test.param.separator);
}

class ReadNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsPlainDecimalTextOnly) {
    const ReadCase& c = GetParam();
    // The comparison is between optionals, so a value where none is expected fails just as a wrong
    // value does.
    EXPECT_EQ(readNumber(c.text, c.separator), c.expected);
}

// A one followed by 400 zeros is 10^400, far above the largest double (about 1.8e308), so it must
// be refused rather than read as infinity.
const std::string kLongDigits = "1" + std::string(400, '0');

// With an empty separator only whole numbers read: "12" gives 12, but "1.5" is refused like any
// other text with a point.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    testing::Values(ReadCase{"7", ".", 7.0}, ReadCase{"  42  ", ".", 42.0},
                    ReadCase{"\t-3\t", ".", -3.0}, ReadCase{"+5", ".", 5.0},
                    ReadCase{"07", ".", 7.0}, ReadCase{"2.5", ".", 2.5}, ReadCase{"2,5", ",", 2.5},
                    ReadCase{".5", ".", 0.5}, ReadCase{"5.", ".", 5.0},
                    ReadCase{"-0,25", ",", -0.25},
                    ReadCase{"3\xD9\xAB"
                             "5",
                             "\xD9\xAB", 3.5},
                    ReadCase{"12", "", 12.0},
                    // the other separator is not decimal, and group separators are refused
                    ReadCase{"2,5", ".", std::nullopt}, ReadCase{"2.5", ",", std::nullopt},
                    ReadCase{"1,000", ".", std::nullopt}, ReadCase{"1.000", ",", std::nullopt},
                    ReadCase{"1 000", ".", std::nullopt}, ReadCase{"1.5", "", std::nullopt},
                    ReadCase{"1.2.3", ".", std::nullopt},
                    // nothing to read
                    ReadCase{"", ".", std::nullopt}, ReadCase{"   ", ".", std::nullopt},
                    ReadCase{"-", ".", std::nullopt}, ReadCase{"+", ".", std::nullopt},
                    ReadCase{".", ".", std::nullopt}, ReadCase{"??", ".", std::nullopt},
                    // not plain decimal
                    ReadCase{"abc", ".", std::nullopt}, ReadCase{"12a", ".", std::nullopt},
                    ReadCase{"1e3", ".", std::nullopt}, ReadCase{"&H10", ".", std::nullopt},
                    ReadCase{"0x10", ".", std::nullopt}, ReadCase{"inf", ".", std::nullopt},
                    ReadCase{"nan", ".", std::nullopt}, ReadCase{"- 5", ".", std::nullopt},
                    ReadCase{"5-", ".", std::nullopt}, ReadCase{"--5", ".", std::nullopt},
                    ReadCase{"+-5", ".", std::nullopt},
                    // beyond double
                    ReadCase{kLongDigits, ".", std::nullopt}),
    readCaseName);

struct RoundCase {
    double value;
    double expected;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

// The value goes into the failure message, since a case name alone would not show a double's last
// digits.
TEST_P(RoundHalfEvenTest, SendsExactHalvesToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().expected) << GetParam().value;
}

// 0.49999999999999994 is the largest double below 0.5 and must still go to 0; 4503599627370497 is
// 2^52 + 1, odd and already whole, so it must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundHalfEvenTest,
    testing::Values(RoundCase{2.5, 2.0}, RoundCase{3.5, 4.0}, RoundCase{-2.5, -2.0},
                    RoundCase{-3.5, -4.0}, RoundCase{0.5, 0.0}, RoundCase{1.5, 2.0},
                    RoundCase{-0.5, 0.0}, RoundCase{2.4999, 2.0}, RoundCase{2.5000001, 3.0},
                    RoundCase{-2.6, -3.0}, RoundCase{0.49999999999999994, 0.0},
                    RoundCase{4503599627370497.0, 4503599627370497.0}, RoundCase{7.0, 7.0}),
    [](const testing::TestParamInfo<RoundCase>& test) {
        return spelledNumber(test.param.value) + "To" + spelledNumber(test.param.expected);
    });

// One case shape for every integer width; an empty expected means the text is refused.
template <typename Int>
struct WholeCase {
    std::string text;
    std::optional<Int> expected;
};

using Int16Case = WholeCase<std::int16_t>;
using UInt8Case = WholeCase<std::uint8_t>;

// "2Point5To2", "40000Refused".
template <typename Int>
std::string wholeCaseName(const testing::TestParamInfo<WholeCase<Int>>& test) {
    const std::optional<Int>& expected = test.param.expected;
    return spelledText(test.param.text) +
           (expected ? "To" + spelledNumber(*expected) : std::string("Refused"));
}

class ToInt16Test : public testing::TestWithParam<Int16Case> {};

// The separator is fixed to a point for every 16-bit case.
TEST_P(ToInt16Test, RoundsThenChecksTheRange) {
    EXPECT_EQ(toInt16(GetParam().text, "."), GetParam().expected) << GetParam().text;
}

// Rounding comes before the range check: "32767.4" rounds to 32767 and passes, "32767.5" goes
// half-even to 32768 and is refused, and "-32768.5" goes to the even -32768 and passes.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToInt16Test,
    testing::Values(Int16Case{"2.5", 2}, Int16Case{"3.5", 4}, Int16Case{"-2.5", -2},
                    Int16Case{" 56 ", 56}, Int16Case{"-1", -1}, Int16Case{"32767", 32767},
                    Int16Case{"32767.4", 32767}, Int16Case{"-32768", -32768},
                    Int16Case{"-32768.5", -32768}, Int16Case{"32767.5", std::nullopt},
                    Int16Case{"-32769", std::nullopt}, Int16Case{"40000", std::nullopt},
                    Int16Case{"", std::nullopt}, Int16Case{"x", std::nullopt}),
    wholeCaseName<std::int16_t>);

class ToUInt8Test : public testing::TestWithParam<UInt8Case> {};

// The separator is a comma here, so "1.5" is not a number at all.
TEST_P(ToUInt8Test, RoundsThenChecksTheRange) {
    EXPECT_EQ(toUInt8(GetParam().text, ","), GetParam().expected) << GetParam().text;
}

// "254,5" goes half-even to 254, "255,5" to 256 which is out of range; "-0,5" and "-0,4" round to
// zero and pass, while "-1" is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToUInt8Test,
    testing::Values(UInt8Case{"255", 255}, UInt8Case{"254,5", 254}, UInt8Case{"1,5", 2},
                    UInt8Case{"0,5", 0}, UInt8Case{"-0,5", 0}, UInt8Case{"-0,4", 0},
                    UInt8Case{"255,5", std::nullopt}, UInt8Case{"256", std::nullopt},
                    UInt8Case{"-1", std::nullopt}, UInt8Case{"1.5", std::nullopt},
                    UInt8Case{"", std::nullopt}),
    wholeCaseName<std::uint8_t>);

struct FormatCase {
    double value;
    int decimals;
    std::string separator;
    std::string expected;
};

// "6Point7To1PlacesWithComma": the value, the decimals asked for and the separator.
std::string formatCaseName(const testing::TestParamInfo<FormatCase>& test) {
    const FormatCase& c = test.param;
    return spelledNumber(c.value) + "To" + std::to_string(c.decimals) + "Places" +
           withSeparator(c.separator);
}

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

// The value is added to the failure message because the case name does not show all of its digits.
TEST_P(FormatNumberTest, UsesTheSeparatorAndDropsTrailingZeros) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatNumber(c.value, c.decimals, c.separator), c.expected) << c.value;
}

// Halves go to even: 0.25 to one place is "0.2" and 0.75 is "0,8". 9.96 rounds to 10.0 and loses
// its zero, and -0.04 rounds to nothing and is written "0", not "-0".
INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    testing::Values(FormatCase{6.7, 1, ".", "6.7"}, FormatCase{6.7, 1, ",", "6,7"},
                    FormatCase{10.0, 1, ".", "10"}, FormatCase{0.0, 1, ".", "0"},
                    FormatCase{0.25, 1, ".", "0.2"}, FormatCase{0.75, 1, ",", "0,8"},
                    FormatCase{9.96, 1, ".", "10"}, FormatCase{-2.5, 0, ".", "-2"},
                    FormatCase{-0.04, 1, ".", "0"}, FormatCase{-1.25, 1, ".", "-1.2"},
                    FormatCase{1.5, 2, ".", "1.5"}, FormatCase{3.14159, 2, ",", "3,14"},
                    FormatCase{0.05, 2, ".", "0.05"}, FormatCase{1234567.0, 1, ".", "1234567"},
                    FormatCase{2.5, 1, "\xD9\xAB",
                               "2\xD9\xAB"
                               "5"}),
    formatCaseName);

// Formatting to one place and reading the text back with the same separator must give exactly the
// same double, e.g. 0.1 gives "0.1" and then 0.1 again.
TEST(FormatNumberTest, ReadsBackAsTheSameNumber) {
    for (const char* separator : {".", ","}) {
        for (double value : {-12.5, -0.3, 0.1, 3.3, 8.3, 65.4}) {
            const std::string text = formatNumber(value, 1, separator);
            EXPECT_EQ(readNumber(text, separator), value) << text;
        }
    }
}

struct HugeCase {
    std::string label;
    double value;
    int decimals;
    // An empty expected text leaves only the digit check and the read-back check.
    std::string expected;  // "" when only the digit count is checked
};

// Prints only the label, so the test framework shows a case by name and not by its many digits.
void PrintTo(const HugeCase& c, std::ostream* out) {
    *out << c.label;
}

class FormatHugeNumberTest : public testing::TestWithParam<HugeCase> {};

// Beyond 2^53 every double is a whole number: its digits, however many, and never "inf".
TEST_P(FormatHugeNumberTest, GivesTheWholeDigitsOfTheValue) {
    const HugeCase& c = GetParam();
    const std::string text = formatNumber(c.value, c.decimals, ".");
    // A leading minus is skipped, so the digit check starts after it.
    const std::size_t sign = c.value < 0 ? 1 : 0;
    // npos means only digits follow the sign: no decimal point, no exponent and no "inf".
    EXPECT_EQ(text.find_first_not_of("0123456789", sign), std::string::npos) << text;
    // Reading the digits back must give the same double, so every digit written has to be exact.
    EXPECT_EQ(readNumber(text, "."), c.value) << text;
    if (!c.expected.empty()) {
        EXPECT_EQ(text, c.expected);
    }
}

// 1e22 and 2^53 are exactly representable, so their full digit strings are known: a one with 22
// zeros, and 9007199254740992.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatHugeNumberTest,
    testing::Values(HugeCase{"AboveTheLargestTenth", 1.7e308, 1, ""},
                    HugeCase{"LargestDoubleWithFifteenDecimals", std::numeric_limits<double>::max(),
                             15, ""},
                    HugeCase{"MostNegativeDouble", std::numeric_limits<double>::lowest(), 2, ""},
                    HugeCase{"TenToTheTwentySecond", 1e22, 15, "10000000000000000000000"},
                    HugeCase{"TwoToTheFiftyThird", 9007199254740992.0, 15, "9007199254740992"}),
    [](const testing::TestParamInfo<HugeCase>& test) { return test.param.label; });

}  // namespace

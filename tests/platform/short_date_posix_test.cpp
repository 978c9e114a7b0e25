// Today's date as the user's short date off Windows: the C library's format for the user's
// LC_TIME, with the year in four digits.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/short_date.h"
#include "platform/system_differences.h"
#include "support/case_name.h"

CalendarDay systemsOwnDay(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

struct DateCase {
    const char* name;
    const char* locale;
    bool build;  // built from the C library's sources for the test
    CalendarDay day;
    const char* text;  // UTF-8, whatever the locale's character set
    const char* charset = "UTF-8";
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

// The locales are built with localedef into a folder of the build's own, once, so the cases do
// not depend on which ones this machine happens to have generated.
std::string buildLocale(const std::string& locale, const std::string& charset) {
    const std::filesystem::path folder = PELORIN_TEST_LOCALES;
    if (std::filesystem::exists(folder / locale)) {
        return {};
    }
    std::filesystem::create_directories(folder);
    // Built aside and renamed, so test processes running side by side never see half of one.
    const std::filesystem::path part = folder / (locale + ".part" + std::to_string(getpid()));
    // "ja_JP.EUC-JP" is built from the sources of ja_JP.
    const std::string source = locale.substr(0, locale.find('.'));
    const std::string command =
        "localedef -c -i " + source + " -f " + charset + " " + part.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(part);
        return "cannot build the locale " + locale +
               " with localedef (Debian's locales package has its sources)";
    }
    std::error_code taken;
    std::filesystem::rename(part, folder / locale, taken);
    if (taken) {
        std::filesystem::remove_all(part);
    }
    return {};
}

class ShortDateTest : public ::testing::TestWithParam<DateCase> {
  protected:
    void SetUp() override {
        if (GetParam().build) {
            if (const std::string failure = buildLocale(GetParam().locale, GetParam().charset);
                !failure.empty()) {
                GTEST_SKIP() << failure;
            }
        }
        setenv("LOCPATH", PELORIN_TEST_LOCALES, 1);
    }
    void TearDown() override { unsetenv("LOCPATH"); }
};

TEST_P(ShortDateTest, IsTheLocalesFormatWithAFourDigitYear) {
    const DateCase& c = GetParam();
    EXPECT_EQ(shortDateText(c.day, c.locale), c.text);
}

constexpr CalendarDay kDay{2026, 12, 13};
constexpr CalendarDay kEarlyDay{2027, 3, 5};

INSTANTIATE_TEST_SUITE_P(
    Locales, ShortDateTest,
    ::testing::Values(DateCase{"German", "de_DE", true, kDay, "13.12.2026"},
                      DateCase{"Russian", "ru_RU", true, kDay, "13.12.2026"},
                      DateCase{"AmericanEnglish", "en_US", true, kDay, "12/13/2026"},
                      DateCase{"BritishEnglish", "en_GB", true, kDay, "13/12/2026"},
                      DateCase{"C", "C", false, kDay, "12/13/2026"},
                      DateCase{"GermanEarlyInTheYear", "de_DE", true, kEarlyDay, "05.03.2027"},
                      DateCase{"BritishEarlyInTheYear", "en_GB", true, kEarlyDay, "05/03/2027"},
                      DateCase{"NotInstalledIsC", "xx_XX", false, kDay, "12/13/2026"},
                      // A legacy character set: the text is converted to UTF-8.
                      DateCase{"JapaneseInEucJp", "ja_JP.EUC-JP", true, kDay, "2026年12月13日",
                               "EUC-JP"}),
    CaseName());

}  // namespace

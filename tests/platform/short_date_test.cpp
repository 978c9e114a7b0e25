// Today's date as the user's short date: the C library's format for the user's LC_TIME, with
// the year in four digits.
#include "platform/short_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/case_name.h"

namespace {

#ifndef _WIN32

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

#else

TEST(ShortDateTest, IsTheUsersShortDateWithTheDayAndMonth) {
    const std::string text = shortDateText({2026, 12, 13});
    EXPECT_NE(text.find("13"), std::string::npos) << text;
    EXPECT_NE(text.find("12"), std::string::npos) << text;
}

#endif

// The system's own reading of the clock, on either side of today(); retried once should
// midnight come between the two.
TEST(TodayTest, IsTheSystemsDate) {
    const auto systemDay = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    const auto text = [](const CalendarDay& day) {
        return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" +
               std::to_string(day.day);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CalendarDay before = systemDay();
        const CalendarDay day = today();
        if (text(systemDay()) == text(before)) {
            EXPECT_EQ(text(day), text(before));
            return;
        }
    }
    FAIL() << "the date changed twice while the test ran";
}

TEST(TodayTest, IsAPlausibleCalendarDay) {
    const CalendarDay day = today();
    EXPECT_GE(day.year, 2024);
    EXPECT_GE(day.month, 1);
    EXPECT_LE(day.month, 12);
    EXPECT_GE(day.day, 1);
    EXPECT_LE(day.day, 31);
}

}  // namespace

// Today's date as the user's short date: the C library's format for the user's LC_TIME, with
// the year in four digits.
#include "platform/short_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    const char* text;
};

// The locales are built with localedef into a folder of the build's own, once, so the cases do
// not depend on which ones this machine happens to have generated.
std::string buildLocale(const std::string& locale) {
    const std::filesystem::path folder = PELORIN_TEST_LOCALES;
    if (std::filesystem::exists(folder / locale)) {
        return {};
    }
    std::filesystem::create_directories(folder);
    // Built aside and renamed, so test processes running side by side never see half of one.
    const std::filesystem::path part = folder / (locale + ".part" + std::to_string(getpid()));
    const std::string command =
        "localedef -c -i " + locale + " -f UTF-8 " + part.string() + " >/dev/null 2>&1";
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
            if (const std::string failure = buildLocale(GetParam().locale); !failure.empty()) {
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
                      DateCase{"NotInstalledIsC", "xx_XX", false, kDay, "12/13/2026"}),
    CaseName());

#else

TEST(ShortDateTest, IsTheUsersShortDateWithTheDayAndMonth) {
    const std::string text = shortDateText({2026, 12, 13});
    EXPECT_NE(text.find("13"), std::string::npos) << text;
    EXPECT_NE(text.find("12"), std::string::npos) << text;
}

#endif

TEST(TodayTest, IsAPlausibleCalendarDay) {
    const CalendarDay day = today();
    EXPECT_GE(day.year, 2024);
    EXPECT_GE(day.month, 1);
    EXPECT_LE(day.month, 12);
    EXPECT_GE(day.day, 1);
    EXPECT_LE(day.day, 31);
}

}  // namespace

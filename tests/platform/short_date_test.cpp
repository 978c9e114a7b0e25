// Today's date, on every system. The short date itself is each system's own:
// short_date_posix_test.cpp, short_date_windows_test.cpp.
#include "platform/short_date.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/system_differences.h"

namespace {

// The system's own reading of the clock, on either side of today(); retried once should
// midnight come between the two.
TEST(TodayTest, IsTheSystemsDate) {
    const auto systemDay = [] { return systemsOwnDay(std::time(nullptr)); };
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

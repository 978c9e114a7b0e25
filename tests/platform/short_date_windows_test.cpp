// Today's date as the user's short date on Windows: as set in the control panel.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/short_date.h"
#include "platform/system_differences.h"

CalendarDay systemsOwnDay(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

TEST(ShortDateTest, IsTheUsersShortDateWithTheDayAndMonth) {
    const std::string text = shortDateText({2026, 12, 13});
    EXPECT_NE(text.find("13"), std::string::npos) << text;
    EXPECT_NE(text.find("12"), std::string::npos) << text;
}

}  // namespace

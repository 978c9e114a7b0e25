// A day written in the user's short date format, as the desktop writes it elsewhere.
#pragma once

#include <string>

struct CalendarDay {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

CalendarDay today();

// UTF-8. Off Windows: the C library's date format (D_FMT) of the named LC_TIME locale, "" for
// the user's own from the environment, "C" when that locale is not installed; the year always
// in four digits, since results are kept for years. On Windows: the user's short date as set in
// the control panel, and the locale name is not used.
std::string shortDateText(const CalendarDay& day, const std::string& posixLocale = "");

// Where the systems differ, for the short date tests every system runs: each system's own short
// date tests define it (short_date_posix_test.cpp, short_date_windows_test.cpp).
#pragma once

#include <ctime>

#include "platform/short_date.h"

// The calendar day of time in the system's own reading of the local time zone.
CalendarDay systemsOwnDay(std::time_t time);

// Where the systems differ, for the tests every system runs: each system's own test files define
// these (code_page_posix_test.cpp, code_page_windows_test.cpp, short_date_posix_test.cpp,
// short_date_windows_test.cpp).
#pragma once

#include <ctime>
#include <string>

#include "platform/short_date.h"

// The bytes of code page 1255 the system's table leaves undefined.
const char* undefinedBytesOf1255();

// Bytes F9 D1 of code page 1255, shin and its shin dot, as the system reads them.
std::string pointedShin();

// The calendar day of time in the system's own reading of the local time zone.
CalendarDay systemsOwnDay(std::time_t time);

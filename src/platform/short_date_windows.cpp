// The short date on Windows: the user's format as set in the control panel.
#include <ctime>

#include "platform/short_date.h"
#include "platform/windows_api.h"

CalendarDay today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The Microsoft localtime_s takes the result first and the time second.
    localtime_s(&local, &now);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string shortDateText(const CalendarDay& day, const std::string&) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(day.year);
    date.wMonth = static_cast<WORD>(day.month);
    date.wDay = static_cast<WORD>(day.day);
    wchar_t wide[80];
    // The returned count includes the terminating null and is 0 on failure, so length <= 1 means
    // no text; a 10-character date returns 11, and length - 1 drops the null before the UTF-8
    // conversion.
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr,
                                       wide, 80, nullptr);
    if (length <= 1) {
        return {};
    }
    return utf8FromWide(std::wstring_view(wide, static_cast<std::size_t>(length - 1)));
}

// The short date off Windows: the C library's date format of an LC_TIME locale.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "platform/iconv_converter.h"
#include "platform/short_date.h"

CalendarDay today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

std::tm asTm(const CalendarDay& day) {
    std::tm tm{};
    tm.tm_year = day.year - 1900;
    tm.tm_mon = day.month - 1;
    tm.tm_mday = day.day;
    tm.tm_hour = 12;
    std::mktime(&tm);  // fills in the weekday a format may name
    return tm;
}

struct LocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// The character type too: it names the character set the date comes in (CODESET), so that it
// can be converted to UTF-8; with the time alone it would be the C locale's.
Locale openTimeLocale(const std::string& name) {
    constexpr int kCategories = LC_TIME_MASK | LC_CTYPE_MASK;
    Locale locale(newlocale(kCategories, name.c_str(), static_cast<locale_t>(nullptr)));
    if (!locale) {
        locale.reset(newlocale(kCategories, "C", static_cast<locale_t>(nullptr)));
    }
    return locale;
}

// %y, the year in two digits, becomes %Y; a literal "%%" is left alone.
std::string withFullYear(const std::string& format) {
    std::string full;
    for (std::size_t i = 0; i < format.size(); ++i) {
        full += format[i];
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[++i];
            full += next == 'y' ? 'Y' : next;
        }
    }
    return full;
}

std::string toUtf8(const std::string& text, const char* codeset) {
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
        return text;  // ASCII is UTF-8 already
    }
    Converter converter("UTF-8", codeset);
    return converter.isOpen()
               ? converter.convert(text, [](std::string_view) { return std::size_t{1}; })
               : text;
}

}  // namespace

std::string shortDateText(const CalendarDay& day, const std::string& posixLocale) {
    const Locale locale = openTimeLocale(posixLocale);
    if (!locale) {
        return {};
    }
    const std::string format = withFullYear(nl_langinfo_l(D_FMT, locale.get()));
    const std::tm tm = asTm(day);
    char text[128];
    const std::size_t length = strftime_l(text, sizeof text, format.c_str(), &tm, locale.get());
    return toUtf8(std::string(text, length), nl_langinfo_l(CODESET, locale.get()));
}

// The user's number and date conventions.
#pragma once

#include <string>

class LocaleService {
  public:
    virtual ~LocaleService() = default;
    // The decimal separator as UTF-8 text, "." or "," for most users.
    virtual std::string decimalSeparator() const = 0;
    // Today's date in the user's short date format, UTF-8.
    virtual std::string todayShortDate() const = 0;
    // The locale's name, such as "ru_RU", used to pick the ANSI code page.
    virtual std::string name() const = 0;
};

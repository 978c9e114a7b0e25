// Small fakes of the platform services for screen tests.
#pragma once

#include <string>

#include "platform/beep.h"
#include "platform/locale_service.h"

// Stands in for the beep service by counting the beeps a screen asks for instead of sounding them,
// so a test can compare count before and after an input.
class CountingBeep final : public Beep {
  public:
    void beep() override { ++count; }
    int count = 0;
};

// Answers with whatever its public fields hold, so a test sets the separator, today's date or
// locale name before a screen reads them.
class FixedLocale final : public LocaleService {
  public:
    std::string separator = ".";
    std::string date = "11.12.2023";
    std::string localeName = "en_US";

    std::string decimalSeparator() const override { return separator; }
    std::string todayShortDate() const override { return date; }
    std::string name() const override { return localeName; }
};

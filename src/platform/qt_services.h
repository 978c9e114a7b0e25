// The real beep and locale.
#pragma once

#include "platform/beep.h"
#include "platform/locale_service.h"

// Each beep is QApplication::beep, with nothing added.
class QtBeep final : public Beep {
  public:
    void beep() override;
};

// Holds no state; every answer comes from the system locale at the time of the call.
class SystemLocale final : public LocaleService {
  public:
    std::string decimalSeparator() const override;
    std::string todayShortDate() const override;
    std::string name() const override;
};

// The system beep.
#pragma once

class Beep {
  public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

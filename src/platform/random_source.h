// The program's one uniform random generator on [0, 1).
#pragma once

#include <memory>

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // The next value r with 0 <= r < 1.
    virtual double next() = 0;
    // Reseeds from the system clock.
    virtual void seedFromClock() = 0;
};

std::unique_ptr<RandomSource> makeSystemRandomSource();

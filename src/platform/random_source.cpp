/*
 * Backs RandomSource with a 64-bit Mersenne Twister seeded once from std::random_device at
 * construction, drawing uniform doubles on [0, 1). seedFromClock replaces that seed with the
 * clock's current tick count.
 */
#include "platform/random_source.h"

#include <chrono>
#include <random>

namespace {

class SystemRandomSource final : public RandomSource {
  public:
    double next() override { return distribution_(engine_); }
    void seedFromClock() override {
        // The tick count is converted to the engine's 64-bit seed type.
        const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        engine_.seed(static_cast<std::mt19937_64::result_type>(ticks));
    }

  private:
    std::mt19937_64 engine_{std::random_device{}()};
    std::uniform_real_distribution<double> distribution_{0.0, 1.0};
};

}  // namespace

std::unique_ptr<RandomSource> makeSystemRandomSource() {
    return std::make_unique<SystemRandomSource>();
}

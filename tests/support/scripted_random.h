// A RandomSource that replays a fixed list of values, for tests.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/random_source.h"

// Thrown when the code draws more values than the test scripted, so that a draw loop cannot spin
// on forever. The test is marked failed as well, in case the exception is caught on the way.
class ScriptedRandomExhausted : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class ScriptedRandom final : public RandomSource {
  public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> values) { append(values); }

    // The value that RandomFactor turns into the given digit 0..9 (0 and 1 are redrawn).
    static double valueForDigit(int digit) { return (digit + 0.5) / 10.0; }

    // One value per digit, in order.
    static std::vector<double> valuesForDigits(std::initializer_list<int> digits) {
        std::vector<double> values;
        for (int digit : digits) {
            values.push_back(valueForDigit(digit));
        }
        return values;
    }

    void append(const std::vector<double>& values) {
        for (double value : values) {
            if (!(value >= 0.0 && value < 1.0)) {
                ADD_FAILURE() << "scripted random value " << value << " is outside [0, 1)";
            }
            values_.push_back(value);
        }
    }
    void append(std::initializer_list<double> values) { append(std::vector<double>(values)); }
    void appendDigits(std::initializer_list<int> digits) { append(valuesForDigits(digits)); }

    double next() override {
        if (drawn_ == values_.size()) {
            const std::string message =
                "scripted random source ran out after " + std::to_string(drawn_) + " values";
            ADD_FAILURE() << message;
            throw ScriptedRandomExhausted(message);
        }
        return values_[drawn_++];
    }

    void seedFromClock() override { seedMarks_.push_back(drawn_); }

    std::size_t drawCount() const { return drawn_; }
    std::size_t remaining() const { return values_.size() - drawn_; }
    bool wasSeeded() const { return !seedMarks_.empty(); }
    std::size_t seedCount() const { return seedMarks_.size(); }
    // For each seedFromClock call, how many values had been drawn before it; {0} means seeded
    // once, before the first draw.
    const std::vector<std::size_t>& seedMarks() const { return seedMarks_; }

  private:
    std::vector<double> values_;
    std::size_t drawn_ = 0;
    std::vector<std::size_t> seedMarks_;
};

// RandomFactor and DrawExampleSet: the random factors and the three examples of a practice screen.
#pragma once

#include <array>
#include <cstdint>

class RandomSource;

// One row of a practice screen: first factor × second factor. Order matters, 3 × 4 is not 4 × 3.
struct Example {
    int first = 0;
    int second = 0;

    friend bool operator==(const Example&, const Example&) = default;
};

// Rows 1 to 3, top to bottom.
using ExampleSet = std::array<Example, 3>;

// A factor from 2 to 9, each equally likely.
std::int16_t RandomFactor(RandomSource& random);

// Three examples for currentFigure (0 = the whole table). With a figure the three second factors
// always differ; for the whole table `distinct` decides whether a set may repeat an example.
ExampleSet DrawExampleSet(RandomSource& random, std::uint8_t currentFigure, bool distinct);

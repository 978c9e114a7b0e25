#include "practice/example_generator.h"

#include "platform/random_source.h"

namespace {

bool allDifferent(int a, int b, int c) {
    return a != b && a != c && b != c;
}

bool allDifferent(const ExampleSet& set) {
    return set[2] != set[1] && set[2] != set[0] && set[1] != set[0];
}

// The figure stays as given, even outside 2..9, since a stored setting may hold any figure.
ExampleSet drawForFigure(RandomSource& random, int figure) {
    ExampleSet set;
    do {
        for (Example& example : set) {
            example = {figure, RandomFactor(random)};
        }
    } while (!allDifferent(set[0].second, set[1].second, set[2].second));
    return set;
}

// Draws row by row, first factor before second.
ExampleSet drawWholeTable(RandomSource& random, bool distinct) {
    ExampleSet set;
    do {
        for (Example& example : set) {
            example.first = RandomFactor(random);
            example.second = RandomFactor(random);
        }
    } while (distinct && !allDifferent(set));
    return set;
}

}  // namespace

std::int16_t RandomFactor(RandomSource& random) {
    for (;;) {
        // Truncation is the floor here, as the value is never negative.
        const auto factor = static_cast<std::int16_t>(random.next() * 10.0);
        if (factor >= 2) {
            return factor;
        }
    }
}

ExampleSet DrawExampleSet(RandomSource& random, std::uint8_t currentFigure, bool distinct) {
    if (currentFigure != 0) {
        return drawForFigure(random, currentFigure);
    }
    return drawWholeTable(random, distinct);
}

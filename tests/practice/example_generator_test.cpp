/*
 * Checks how practice examples are drawn: RandomFactor turns one random value into a factor from 2
 * to 9, and DrawExampleSet builds three examples, either for one figure or for the whole table.
 * Most cases give a ScriptedRandom a fixed list of values. They then check both the result and
 * that the list was used up exactly, which pins down how many draws each redraw costs. The
 * system-source tests seed from the clock and check, over many draws, only the rules every set
 * must keep.
 */
#include "practice/example_generator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/random_source.h"
#include "support/scripted_random.h"

// Lets gtest show a mismatched Example in failure messages as "7 x 3".
void PrintTo(const Example& example, std::ostream* out) {
    *out << example.first << " x " << example.second;
}

namespace {

// Each digit becomes one scripted draw. The cases rely on RandomFactor giving back a digit from 2
// to 9 as that factor and drawing again on 0 or 1.
std::vector<double> digits(std::initializer_list<int> values) {
    return ScriptedRandom::valuesForDigits(values);
}

// Builds the script for a set that is rejected, followed by the set drawn in its place.
std::vector<double> joined(std::vector<double> head, const std::vector<double>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Names parameterised cases after their `name` field.
struct CaseName {
    // Uses each case's own name as its test name, so within a suite these names must be unique and
    // made of letters, digits and underscores.
    template <class Info>
    std::string operator()(const Info& testInfo) const {
        return testInfo.param.name;
    }
};

// ---- RandomFactor -------------------------------------------------------------------------

TEST(RandomFactorTest, EachDigitBandGivesItsFactor) {
    // Tries the lowest and highest value of each band one tenth wide. For digit 2 these are 0.2
    // and 0.299999999; both must give 2 without a redraw, as the count of two draws shows.
    for (int digit = 2; digit <= 9; ++digit) {
        const double low = digit / 10.0;
        const double high = (digit + 1) / 10.0 - 1e-9;
        ScriptedRandom random{low, high};
        EXPECT_EQ(RandomFactor(random), digit) << "value " << low;
        EXPECT_EQ(RandomFactor(random), digit) << "value " << high;
        EXPECT_EQ(random.drawCount(), 2U);
    }
}

TEST(RandomFactorTest, LargestValueBelowOneGivesNine) {
    // The top of the range still falls in the band of 9, so no value can yield 10.
    ScriptedRandom random{std::nextafter(1.0, 0.0)};
    EXPECT_EQ(RandomFactor(random), 9);
}

struct RedrawCase {
    const char* name;
    std::vector<double> script;
    int factor;
};

void PrintTo(const RedrawCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RandomFactorRedrawTest : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(RandomFactorRedrawTest, ValuesBelowTwoTenthsAreDrawnAgain) {
    const RedrawCase& testCase = GetParam();
    ScriptedRandom random;
    random.append(testCase.script);
    EXPECT_EQ(RandomFactor(random), testCase.factor);
    // Nothing remaining proves that the function drew again once for each rejected value and
    // stopped at the first accepted one.
    EXPECT_EQ(random.remaining(), 0U);
}

// In Several, the values 0.0, 0.1, 0.05 and 0.19 are all below 0.2 and are dropped, so the fifth
// value, 0.75, gives 7.
INSTANTIATE_TEST_SUITE_P(Cases, RandomFactorRedrawTest,
                         ::testing::Values(RedrawCase{"Zero", {0.0, 0.45}, 4},
                                           RedrawCase{"One", {0.15, 0.25}, 2},
                                           RedrawCase{"JustBelowTwo", {0.199999999, 0.95}, 9},
                                           RedrawCase{"Several", {0.0, 0.1, 0.05, 0.19, 0.75}, 7}),
                         CaseName());

// About one draw in eight for each factor. 320 000 draws give a mean of 40 000 per factor; by the
// Chernoff bound a count strays more than 5% from its mean with probability at most
// 2·exp(-0.05²·40000/3) ≈ 7e-15, so a false failure over all eight is below 1e-13.
TEST(RandomFactorTest, SystemSourceGivesEachFactorAboutOneTimeInEight) {
    constexpr int kDraws = 320000;
    constexpr int kExpected = kDraws / 8;
    constexpr int kTolerance = kExpected / 20;
    const std::unique_ptr<RandomSource> random = makeSystemRandomSource();
    random->seedFromClock();
    std::array<int, 10> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const int factor = RandomFactor(*random);
        // ASSERT ends the test before an out-of-range factor could index past the counts array.
        ASSERT_GE(factor, 2);
        ASSERT_LE(factor, 9);
        ++counts[static_cast<std::size_t>(factor)];
    }
    for (int factor = 2; factor <= 9; ++factor) {
        EXPECT_NEAR(counts[static_cast<std::size_t>(factor)], kExpected, kTolerance)
            << "factor " << factor;
    }
}

// ---- DrawExampleSet with a scripted source ------------------------------------------------

struct DrawCase {
    const char* name;
    std::uint8_t figure;
    bool distinct;
    std::vector<double> script;
    ExampleSet expected;
};

void PrintTo(const DrawCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DrawExampleSetTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawExampleSetTest, DrawsInOrderAndRetriesAsRequired) {
    const DrawCase& testCase = GetParam();
    ScriptedRandom random;
    random.append(testCase.script);
    EXPECT_EQ(DrawExampleSet(random, testCase.figure, testCase.distinct), testCase.expected);
    EXPECT_EQ(random.remaining(), 0U) << "every scripted value is drawn, and no more";
}

// With a figure, the three second factors are drawn in row order, and any repeat among them throws
// away all three, whatever distinct says. In RedrawsUntilDifferent, 6, 6, 6 is rejected, then 2,
// 5, 2 for its first and last rows, and 9, 3, 8 is kept. A digit below 2 costs one extra draw for
// that factor only. The figure itself, even 1 or 11, is copied unchanged into every row.
const DrawCase kFigureCases[] = {
    {"SecondFactorsInRowOrder", 7, true, digits({3, 9, 2}), {{{7, 3}, {7, 9}, {7, 2}}}},
    {"Rows1And2EqualRedrawAll", 7, true, digits({3, 3, 5, 2, 4, 6}), {{{7, 2}, {7, 4}, {7, 6}}}},
    {"Rows1And3EqualRedrawAll", 7, true, digits({4, 5, 4, 8, 9, 2}), {{{7, 8}, {7, 9}, {7, 2}}}},
    {"Rows2And3EqualRedrawAll", 7, true, digits({4, 5, 5, 8, 9, 2}), {{{7, 8}, {7, 9}, {7, 2}}}},
    {"RedrawsUntilDifferent",
     3,
     true,
     digits({6, 6, 6, 2, 5, 2, 9, 3, 8}),
     {{{3, 9}, {3, 3}, {3, 8}}}},
    {"SameRuleWithoutDistinct", 7, false, digits({3, 3, 5, 2, 4, 6}), {{{7, 2}, {7, 4}, {7, 6}}}},
    {"LowDigitsRedrawOnlyTheirFactor",
     7,
     true,
     digits({0, 1, 3, 1, 4, 0, 0, 5}),
     {{{7, 3}, {7, 4}, {7, 5}}}},
    {"SecondMayEqualTheFigure", 5, true, digits({5, 2, 9}), {{{5, 5}, {5, 2}, {5, 9}}}},
    {"FigureElevenUnchanged", 11, true, digits({2, 3, 4}), {{{11, 2}, {11, 3}, {11, 4}}}},
    {"FigureOneUnchanged", 1, false, digits({9, 8, 7}), {{{1, 9}, {1, 8}, {1, 7}}}},
};

// For the whole table, each row draws its first factor and then its second, six factors per
// attempt. With distinct set, any two equal rows reject all six. In Row3SameAsRow1RedrawsAll, the
// rows 3 x 4, 5 x 6, 3 x 4 give way to the second script. Rows are equal only as ordered pairs, so
// 3 x 4 and 4 x 3 both stay, and a factor may recur in different rows. Without distinct, repeated
// rows are kept.
const DrawCase kWholeTableCases[] = {
    {"RowByRowFirstThenSecond", 0, true, digits({2, 3, 4, 5, 6, 7}), {{{2, 3}, {4, 5}, {6, 7}}}},
    {"Row3SameAsRow1RedrawsAll",
     0,
     true,
     joined(digits({3, 4, 5, 6, 3, 4}), digits({2, 2, 3, 3, 4, 4})),
     {{{2, 2}, {3, 3}, {4, 4}}}},
    {"Row3SameAsRow2RedrawsAll",
     0,
     true,
     joined(digits({3, 4, 5, 6, 5, 6}), digits({9, 8, 7, 6, 5, 4})),
     {{{9, 8}, {7, 6}, {5, 4}}}},
    {"Row2SameAsRow1RedrawsAll",
     0,
     true,
     joined(digits({3, 4, 3, 4, 5, 6}), digits({9, 8, 7, 6, 5, 4})),
     {{{9, 8}, {7, 6}, {5, 4}}}},
    {"SwappedFactorsAreDifferent", 0, true, digits({3, 4, 4, 3, 6, 7}), {{{3, 4}, {4, 3}, {6, 7}}}},
    {"FactorsMayRepeatAcrossRows", 0, true, digits({3, 4, 3, 5, 6, 4}), {{{3, 4}, {3, 5}, {6, 4}}}},
    {"LowDigitsRedrawOnlyTheirFactor",
     0,
     true,
     digits({0, 2, 1, 0, 3, 4, 5, 1, 6, 7}),
     {{{2, 3}, {4, 5}, {6, 7}}}},
    {"WithoutDistinctRowsMayRepeat",
     0,
     false,
     digits({3, 4, 5, 6, 3, 4}),
     {{{3, 4}, {5, 6}, {3, 4}}}},
    {"WithoutDistinctAllRowsMayMatch",
     0,
     false,
     digits({8, 8, 8, 8, 8, 8}),
     {{{8, 8}, {8, 8}, {8, 8}}}},
};

INSTANTIATE_TEST_SUITE_P(Figure, DrawExampleSetTest, ::testing::ValuesIn(kFigureCases), CaseName());
INSTANTIATE_TEST_SUITE_P(WholeTable, DrawExampleSetTest, ::testing::ValuesIn(kWholeTableCases),
                         CaseName());

// ---- DrawExampleSet with the system source ------------------------------------------------

struct ModeCase {
    const char* name;
    std::uint8_t figure;
    bool distinct;
};

void PrintTo(const ModeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DrawExampleSetSystemTest : public ::testing::TestWithParam<ModeCase> {};

bool isFactor(int value) {
    return value >= 2 && value <= 9;
}

TEST_P(DrawExampleSetSystemTest, EverySetKeepsTheRules) {
    const ModeCase& mode = GetParam();
    const std::unique_ptr<RandomSource> random = makeSystemRandomSource();
    random->seedFromClock();
    for (int i = 0; i < 20000; ++i) {
        const ExampleSet set = DrawExampleSet(*random, mode.figure, mode.distinct);
        for (const Example& example : set) {
            ASSERT_TRUE(isFactor(example.second)) << example.second;
            if (mode.figure == 0) {
                ASSERT_TRUE(isFactor(example.first)) << example.first;
            } else {
                ASSERT_EQ(example.first, mode.figure);
            }
        }
        // With a figure, the second factors must differ even when distinct is false, as in the
        // scripted SameRuleWithoutDistinct case. For the whole table, rows are compared only when
        // distinct is set.
        if (mode.figure != 0) {
            ASSERT_NE(set[0].second, set[1].second);
            ASSERT_NE(set[0].second, set[2].second);
            ASSERT_NE(set[1].second, set[2].second);
        } else if (mode.distinct) {
            ASSERT_NE(set[0], set[1]);
            ASSERT_NE(set[0], set[2]);
            ASSERT_NE(set[1], set[2]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawExampleSetSystemTest,
                         ::testing::Values(ModeCase{"Figure7", 7, true},
                                           ModeCase{"Figure7NotDistinct", 7, false},
                                           ModeCase{"Figure11", 11, true},
                                           ModeCase{"WholeTable", 0, true},
                                           ModeCase{"WholeTableNotDistinct", 0, false}),
                         CaseName());

}  // namespace

#include "exam/marking.h"

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "exam/exam_state.h"
#include "support/case_name.h"

namespace {

// An exam of answerCount answers in which the first `right` are correct.
ExamState examWith(int answerCount, int right) {
    ExamState exam;
    exam.AnswerCount = static_cast<std::int16_t>(answerCount);
    for (int i = 0; i < answerCount; ++i) {
        const auto product = static_cast<std::int16_t>(4 + i % 78);
        exam.ExpectedAnswers.push_back(product);
        exam.GivenAnswers.push_back(i < right ? product : static_cast<std::int16_t>(product + 1));
    }
    return exam;
}

struct MarkCase {
    int level;
    int right;
    std::string separator;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const MarkCase& c) {
    return out << c.right << " of " << 3 * c.level << " right, separator " << c.separator;
}

// "Right2Of3WithComma": the answers right, the answers asked and the separator.
std::string markCaseName(const testing::TestParamInfo<MarkCase>& test) {
    const MarkCase& c = test.param;
    return "Right" + std::to_string(c.right) + "Of" + std::to_string(3 * c.level) +
           withSeparator(c.separator);
}

class MarkTextTest : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkTextTest, ShowsTheMarkRoundedToOneDecimal) {
    const MarkCase& c = GetParam();
    EXPECT_EQ(markText(examWith(3 * c.level, c.right), c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Exams, MarkTextTest,
    testing::Values(
        MarkCase{1, 0, ".", "0"}, MarkCase{1, 1, ".", "3.3"}, MarkCase{1, 2, ".", "6.7"},
        MarkCase{1, 3, ".", "10"}, MarkCase{2, 6, ".", "10"}, MarkCase{2, 5, ".", "8.3"},
        MarkCase{2, 0, ".", "0"}, MarkCase{50, 75, ".", "5"},
        // exact halves go to the even digit
        MarkCase{40, 3, ".", "0.2"}, MarkCase{120, 9, ".", "0.2"}, MarkCase{120, 27, ".", "0.8"},
        MarkCase{400, 15, ".", "0.1"}, MarkCase{400, 45, ".", "0.4"},
        // long exams: nearly all or nearly none right
        MarkCase{500, 1499, ".", "10"}, MarkCase{500, 1, ".", "0"}, MarkCase{500, 1490, ".", "9.9"},
        // a tenth of 24 or 600 answers is not exact in single precision, which
        // moves these true halves (3.75, 0.05, 6.25) off the half
        MarkCase{8, 9, ".", "3.7"}, MarkCase{200, 3, ".", "0.1"}, MarkCase{56, 105, ".", "6.3"},
        // the user's separator
        MarkCase{1, 2, ",", "6,7"}, MarkCase{40, 3, ",", "0,2"}, MarkCase{2, 6, ",", "10"},
        // a separator of more than one byte in UTF-8, the Arabic decimal separator U+066B
        MarkCase{1, 2, "\u066B", "6\u066B7"}, MarkCase{40, 3, "\u066B", "0\u066B2"},
        MarkCase{1, 3, "\u066B", "10"}),
    markCaseName);

TEST(MarkingTest, ComparesAnswersPlaceByPlace) {
    EXPECT_EQ(countRightAnswers({12, 15, 18}, {15, 12, 18}, 3), 1);
}

// The lists keep entries from an earlier, longer exam; only the first AnswerCount count.
TEST(MarkingTest, IgnoresEntriesBeyondTheAnswerCount) {
    ExamState exam = examWith(6, 6);
    exam.AnswerCount = 3;
    exam.GivenAnswers[1] = -1;
    EXPECT_EQ(countRightAnswers(exam.GivenAnswers, exam.ExpectedAnswers, 3), 2);
    EXPECT_EQ(markText(exam, "."), "6.7");
}

TEST(MarkingTest, MissingEntriesCountAsWrong) {
    EXPECT_EQ(countRightAnswers({8, 9}, {8, 9, 10}, 3), 2);
    EXPECT_EQ(countRightAnswers({8, 9, 10}, {8}, 3), 1);
}

TEST(MarkingTest, NoAnswersGiveZero) {
    EXPECT_EQ(markText(ExamState{}, "."), "0");
}

}  // namespace

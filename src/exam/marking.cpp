/*
 * Turns the answers recorded in ExamState into a mark out of ten and its text. markText counts
 * matching entries in GivenAnswers and ExpectedAnswers up to AnswerCount, scales the count by
 * AnswerCount, then formats the result with the user's separator.
 */
#include "exam/marking.h"

#include <algorithm>

#include "exam/exam_state.h"
#include "platform/number_text.h"

int countRightAnswers(const std::vector<std::int16_t>& given,
                      const std::vector<std::int16_t>& expected, int answerCount) {
    // The smallest of three limits: a negative answerCount compares nothing, and an answerCount of
    // 6 with only 5 given entries compares 5.
    const std::size_t count = std::min(
        {static_cast<std::size_t>(std::max(answerCount, 0)), given.size(), expected.size()});
    int right = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (given[i] == expected[i]) {
            ++right;
        }
    }
    return right;
}

float examMark(int right, int answerCount) {
    // Zero answers would otherwise divide by zero.
    if (answerCount <= 0) {
        return 0.0f;
    }
    // Example: 20 right out of 30 gives tenth 3.0 and a mark of 6.666…, which formatMark shows as
    // "6.7".
    const float tenth = static_cast<float>(answerCount) / 10.0f;
    return static_cast<float>(right) / tenth;
}

std::string formatMark(float mark, std::string_view decimalSeparator) {
    // Widening is exact and so is the scaling inside, so only a true half of the single-precision
    // mark goes to the even digit.
    return formatNumber(static_cast<double>(mark), 1, decimalSeparator);
}

std::string markText(const ExamState& exam, std::string_view decimalSeparator) {
    const int right = countRightAnswers(exam.GivenAnswers, exam.ExpectedAnswers, exam.AnswerCount);
    return formatMark(examMark(right, exam.AnswerCount), decimalSeparator);
}

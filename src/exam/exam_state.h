// The exam variables of Module1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ExamState {
    std::string PupilName;  // UTF-8, at most 18 characters
    std::int16_t ExamLevel = 0;
    // Three entries per finished task, in row order; answer k, counted from 1, is at index k - 1.
    std::vector<std::int16_t> GivenAnswers;
    std::vector<std::int16_t> ExpectedAnswers;
    std::int16_t AnswerCount = 0;
};

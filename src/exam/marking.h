// The exam mark worked out from the recorded answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ExamState;

// How many of the first answerCount given answers equal the expected ones. Entries missing from
// either list count as wrong.
int countRightAnswers(const std::vector<std::int16_t>& given,
                      const std::vector<std::int16_t>& expected, int answerCount);

// The mark on a scale of 10 in single precision: right divided by a tenth of answerCount.
// No answers give 0.
float examMark(int right, int answerCount);

// The mark as shown and stored: one decimal at most, halves to the even digit (0.25 -> "0.2"),
// with the user's separator ("6,7"), nothing after a whole mark ("10").
std::string formatMark(float mark, std::string_view decimalSeparator);

// The mark text for the answers recorded in the exam state.
std::string markText(const ExamState& exam, std::string_view decimalSeparator);

// The hot area of the main menu's oval Exam picture: its rectangle less four corner staircases.
#pragma once

#include <array>

struct OvalStep {
    int x;  // twips inward from the corner
    int y;
};

inline constexpr int kExamOvalWidth = 2430;
inline constexpr int kExamOvalHeight = 1605;

// Traces the outline of the oval in the picture row by row, one pixel being 15 twips.
inline constexpr std::array<OvalStep, 17> ExamOvalSteps{{
    {870, 60},
    {795, 75},
    {705, 105},
    {615, 135},
    {555, 150},
    {495, 180},
    {450, 210},
    {390, 240},
    {345, 270},
    {300, 315},
    {240, 360},
    {210, 405},
    {180, 435},
    {135, 480},
    {90, 570},
    {60, 630},
    {45, 675},
}};

// X, Y in twips from the picture's top-left corner. A point on a step's edge is on the oval.
bool ExamOvalHitTest(float x, float y);

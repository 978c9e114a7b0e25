// Module1: the program-wide variables shared by the screens.
#pragma once

#include "exam/exam_state.h"
#include "practice/practice_state.h"
#include "settings/settings_state.h"

struct Module1 : PracticeState, SettingsState, ExamState {};

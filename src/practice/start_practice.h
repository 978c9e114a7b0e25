// StartPractice: what the main menu's Tests and Education buttons run.
#pragma once

#include <cstdint>

class App;

// mode 1 = Tests, 2 = Education. Opens the figure chooser, or the practice screen at once when
// the don't-ask setting is on, and hides the main menu.
void StartPractice(App& app, std::int16_t mode);

// Shows the practice screen that PracticeMode names: Tests for 1, Education for any other value.
void showPracticeScreen(App& app);

// The stored settings: LoadSettings fills the Options screen's controls from the store, and the
// saving sequence writes them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class App;
class Options;

struct Settings {
    std::uint8_t LearnTime = 3;
    std::uint8_t TestFigure = 0;
    std::uint8_t DontAskFigure = 0;
    std::int16_t ExamMinLevel = 1;
    std::uint8_t AnimationOff = 0;
};

// Module1's procedure, the last step of loading the Options screen. A stored value that cannot
// be applied shows the configuration error and ends the program.
void LoadSettings(App& app);

// The record the screen's controls hold, numbers read as the user writes them and rounded half
// to even; nullopt when the exam minimum holds a comma or is no number from 0 to 500.
std::optional<Settings> GatherSettings(const Options& options, const std::string& decimalSeparator);

// Gathers, sets AnimationOff, writes the five values and sets CurrentFigure. False, after telling
// the user why, when nothing could be gathered or the store refused the writes; the screen and
// Module1 then stay as they were.
bool SaveSettings(App& app, Options& options);

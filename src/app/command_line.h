// What the program answers on its command line: --help, --version and --repair-settings.
#pragma once

#include <optional>

// Answers --help and --version, repairs the settings, or refuses what it does not know, before any
// window system is needed; the exit status when the run ends there, nothing when the program is to
// start.
std::optional<int> answerCommandLine(int argc, char** argv);

// The name and version the program gives itself, its help and its desktop entry.
void setProgramIdentity();

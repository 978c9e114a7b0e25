// What the program answers on its command line: --help, --version and --repair-settings;
// --high-contrast is the one option a start takes.
#pragma once

#include <optional>

struct CommandLine {
    // The exit status when the run ends with the answer, nothing when the program is to start.
    std::optional<int> exitStatus;
    bool highContrast = false;
};

// Answers --help and --version, or refuses what it does not know, before any window system is
// needed.
CommandLine answerCommandLine(int argc, char** argv);

// The name and version the program gives itself, its help and its desktop entry.
void setProgramIdentity();

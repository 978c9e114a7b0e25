// One run of the program from its command line to its end, as main runs it.
#pragma once

#include <functional>

class Form5;

// The exit status. beforeShow, if given, sees the main menu just before it is first shown (the
// start-up benchmark watches its first paint from there).
int runProgram(int argc, char** argv, const std::function<void(Form5&)>& beforeShow = {});

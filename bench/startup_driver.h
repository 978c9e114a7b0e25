// The driver of startup_bench: starts the children, measures them and prints the report. It
// runs on Linux only, and starts the Windows children under Wine.
#pragma once

int drive(int argc, char** argv);

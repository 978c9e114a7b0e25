// The program's entry: everything it does from start to end is in runProgram.
#include "app/run_program.h"

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}

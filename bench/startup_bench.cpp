// Start-up benchmark: what it costs to show the main menu and leave it idle for 3 s, side by
// side with a bare Qt window of the same size with the same texts (bare_window, built beside
// this one): the time to the first paint, the CPU time and the peak memory of the whole run.
// Then how long Tests, Options, the exam menu and the results screen take to open the first
// time, from the click to the end of their first paint.
//
//   startup_bench [runs]                 both programs `runs` times each (default 10),
//                                        interleaved, on this system
//   startup_bench [runs] --wine <folder> the same for the Windows programs startup_bench.exe and
//                                        bare_window.exe of <folder>, under Wine
//   startup_bench [runs] --empty         against the bare window without its texts
//
// The driver reads the monotonic clock just before it starts a child and again when the child
// says that its window's first paint is done; the child idles 3 s and ends. CPU time (user and
// system) and peak memory (ru_maxrss) are the child's, as wait4 reports them when it has ended.
// The main menu side is this same executable started with --menu-child: it does what the
// program's main does, with a watch on the window's paint. A first-show run is started with
// --show-child <screen> and reports the time itself.
#include <optional>
#include <string>

#include "app/run_program.h"
#include "first_paint.h"
#include "first_show.h"
#include "shell/main_menu.h"
#include "startup_driver.h"

namespace {

const std::string kMenuChild = "--menu-child";
const std::string kShowChild = "--show-child";

// The program's own run, with the watch put on the menu before it is shown; the child is
// given no argument, as a start from the menu gives none.
int runMenu(char* program) {
    FirstPaintWatch watch;
    char* argv[] = {program, nullptr};
    return runProgram(1, argv, [&watch](Form5& menu) { menu.installEventFilter(&watch); });
}

// The watch goes on once the application exists, just before the menu shows.
int runFirstShow(char* program, const std::string& screen) {
    std::optional<FirstShowWatch> watch;
    char* argv[] = {program, nullptr};
    return runProgram(1, argv, [&watch, &screen](Form5&) { watch.emplace(stepsTo(screen)); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1] == kMenuChild) {
        return runMenu(argv[0]);
    }
    if (argc > 2 && argv[1] == kShowChild) {
        return runFirstShow(argv[0], argv[2]);
    }
#ifdef _WIN32
    return 2;  // the driver runs on Linux, and starts this one under Wine
#else
    return drive(argc, argv);
#endif
}

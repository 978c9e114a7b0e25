// Start-up benchmark: what it costs to show the main menu and leave it idle for 3 s, side by
// side with a bare Qt window of the same size (bare_window, built beside this one): the time to
// the first paint, the CPU time and the peak memory of the whole run.
//
//   startup_bench [runs]    both programs `runs` times each (default 10), interleaved
//
// The driver reads the monotonic clock just before it starts a child; the child prints the
// monotonic clock once its window's first paint is done, idles 3 s and ends. CPU time (user
// and system) and peak memory (ru_maxrss) are the child's, as wait4 reports them when it has
// ended. The main menu side is this same executable started with --menu-child: it does what
// the program's main does, with a watch on the window's paint.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "first_paint.h"
#include "shell/main_menu.h"

extern char** environ;

namespace {

const std::string kMenuChild = "--menu-child";

// The program's own run, with the watch put on the menu before it is shown; the child is
// given no argument, as a start from the menu gives none.
int runMenu(char* program) {
    FirstPaintWatch watch;
    char* argv[] = {program, nullptr};
    return runProgram(1, argv, [&watch](Form5& menu) { menu.installEventFilter(&watch); });
}

struct Sample {
    double paintMs = 0;
    double cpuS = 0;
    double peakMiB = 0;
};

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

pid_t spawnWithPipe(const std::vector<std::string>& args, int pipeOut[2]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOut[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeOut[0]);
    posix_spawn_file_actions_addclose(&actions, pipeOut[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

std::optional<Sample> runChild(const std::vector<std::string>& args) {
    int pipeOut[2];
    if (pipe(pipeOut) != 0) {
        return std::nullopt;
    }
    const long long started = monotonicNs();
    const pid_t pid = spawnWithPipe(args, pipeOut);
    close(pipeOut[1]);
    const std::string printed = pid > 0 ? readAll(pipeOut[0]) : std::string();
    close(pipeOut[0]);
    if (pid <= 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    long long painted = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(printed.c_str(), "%lld", &painted) != 1) {
        return std::nullopt;
    }
    return Sample{static_cast<double>(painted - started) / 1e6,
                  seconds(usage.ru_utime) + seconds(usage.ru_stime),
                  static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    const char* name;
    std::vector<std::string> args;
    std::vector<double> paintMs;
    std::vector<double> cpuS;
    std::vector<double> peakMiB;

    bool add() {
        const std::optional<Sample> sample = runChild(args);
        if (!sample) {
            std::fprintf(stderr, "%s did not report its first paint\n", name);
            return false;
        }
        paintMs.push_back(sample->paintMs);
        cpuS.push_back(sample->cpuS);
        peakMiB.push_back(sample->peakMiB);
        return true;
    }

    void clear() {
        paintMs.clear();
        cpuS.clear();
        peakMiB.clear();
    }

    void print() const {
        std::printf("%-12s %9.1f %7.1f %7.1f %9.3f %7.3f %7.3f %9.1f\n", name, median(paintMs),
                    *std::min_element(paintMs.begin(), paintMs.end()),
                    *std::max_element(paintMs.begin(), paintMs.end()), median(cpuS),
                    *std::min_element(cpuS.begin(), cpuS.end()),
                    *std::max_element(cpuS.begin(), cpuS.end()), median(peakMiB));
    }
};

// One run of each first, not counted, so both start with the libraries in the page cache.
bool measure(Series& bare, Series& menu, int runs) {
    if (!bare.add() || !menu.add()) {
        return false;
    }
    bare.clear();
    menu.clear();
    for (int i = 0; i < runs; ++i) {
        Series& first = i % 2 == 0 ? bare : menu;
        Series& second = i % 2 == 0 ? menu : bare;
        if (!first.add() || !second.add()) {
            return false;
        }
    }
    return true;
}

int compare(int runs) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    Series bare{"bare window", {(self.parent_path() / "bare_window").string()}, {}, {}, {}};
    Series menu{"main menu", {self.string(), kMenuChild}, {}, {}, {}};
    if (!measure(bare, menu, runs)) {
        return 1;
    }
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    std::printf("%d runs each, interleaved; window shown, then %d s idle; scale %s\n", runs,
                kIdleAfterPaintMs / 1000, scale != nullptr ? scale : "1");
    std::printf("%-12s %9s %7s %7s %9s %7s %7s %9s\n", "", "paint ms", "min", "max", "CPU s", "min",
                "max", "peak MiB");
    bare.print();
    menu.print();
    std::printf("pelorin/bare: CPU time %.2f, peak memory %.2f (goal: at most 1.10 each)\n",
                median(menu.cpuS) / median(bare.cpuS), median(menu.peakMiB) / median(bare.peakMiB));
    std::printf("pelorin/bare: time to first paint %.2f\n",
                median(menu.paintMs) / median(bare.paintMs));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1] == kMenuChild) {
        return runMenu(argv[0]);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    return compare(runs);
}

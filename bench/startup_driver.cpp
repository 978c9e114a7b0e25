/*
 * Drives the start-up comparison from the parent side. Each child is spawned with its stdout on a
 * pipe. Its time is the span from just before the spawn to the arrival of its first full line, and
 * its CPU time and peak memory come from wait4 once it ends. Series collects these samples for the
 * bare window and for the main menu, and measure runs the two sides in turn. compareStart prints
 * the two sides and their ratios. compareFirstShows then takes each screen's own nanosecond report
 * from the child's first line. drive reads the arguments, picks native or Wine children and runs
 * the start comparison before the first shows.
 */
#include "startup_driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "first_paint.h"

// The children get a copy of this process's environment, read through environ.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Nanoseconds on the monotonic clock; for example 2 s and 5 ns gives 2000000005.
long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// How a child is started: its command line, variables added to the environment, its folder.
struct Launch {
    // args[0] is searched on PATH by posix_spawnp, so under Wine it is just "wine".
    std::vector<std::string> args;
    // Entries of the form NAME=value, put ahead of the inherited ones.
    std::vector<std::string> extraEnvironment;
    // When empty, the child runs in the driver's own working directory.
    std::string folder;
};

struct Sample {
    double lineMs = 0;  // from the start to the child's first line
    // The child's first line without its newline; a first-show child puts its nanosecond count
    // there.
    std::string line;
    double cpuS = 0;
    double peakMiB = 0;
};

// The pointers point into texts, so texts must stay alive and unchanged while they are used; the
// null at the end is what argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> all;
    for (std::string& text : texts) {
        all.push_back(text.data());
    }
    all.push_back(nullptr);
    return all;
}

// launch is taken by value because pointers needs mutable strings. In the child, stdout becomes
// the pipe's write end and both original ends are closed, so the write end stays open in the child
// only as its stdout.
pid_t spawnWithPipe(Launch launch, int pipeOut[2]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOut[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeOut[0]);
    posix_spawn_file_actions_addclose(&actions, pipeOut[1]);
    if (!launch.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
    }
    std::vector<std::string> environment(launch.extraEnvironment);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    std::vector<char*> argv = pointers(launch.args);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Returns -1 if the spawn failed; the file actions are released either way.
    return failed == 0 ? pid : -1;
}

// The time is taken as the first line arrives; the rest is read until the child ends.
std::optional<Sample> runChild(const Launch& launch) {
    int pipeOut[2];
    if (pipe(pipeOut) != 0) {
        return std::nullopt;
    }
    // Read before the spawn, so process creation counts toward the time to the first line.
    const long long started = monotonicNs();
    const pid_t pid = spawnWithPipe(launch, pipeOut);
    // The parent drops its write end; otherwise read would never see end of file and the loop
    // below would not end after the child exits.
    close(pipeOut[1]);
    std::string printed;
    long long lineAt = 0;
    char buffer[256];
    // The read goes on past the first line until end of file, so the child never blocks on a full
    // pipe and the wait below follows its end.
    for (ssize_t got = 0; pid > 0 && (got = read(pipeOut[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, static_cast<std::size_t>(got));
        if (lineAt == 0 && printed.find('\n') != std::string::npos) {
            lineAt = monotonicNs();
        }
    }
    close(pipeOut[0]);
    if (pid <= 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // A run counts only if the child exited with status 0 and printed at least one full line.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lineAt == 0) {
        return std::nullopt;
    }
    // For example, a 1234567890 ns span gives 1234.56789 ms. ru_maxrss is in KiB on Linux, so
    // dividing by 1024 gives MiB.
    return Sample{static_cast<double>(lineAt - started) / 1e6,
                  printed.substr(0, printed.find('\n')),
                  seconds(usage.ru_utime) + seconds(usage.ru_stime),
                  static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Works on a sorted copy. With four values {1, 2, 3, 9}, middle is 2, giving (2 + 3) / 2 = 2.5;
// with three values it is the one at index 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double lowest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

double highest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

// One side of the comparison. Its three vectors grow in step, one entry for each successful add.
struct Series {
    const char* name;
    Launch launch;
    std::vector<double> paintMs;
    std::vector<double> cpuS;
    std::vector<double> peakMiB;

    // On a failed run, it reports the failure and leaves the vectors as they were.
    bool add() {
        const std::optional<Sample> sample = runChild(launch);
        if (!sample) {
            std::fprintf(stderr, "%s did not report its first paint\n", name);
            return false;
        }
        paintMs.push_back(sample->lineMs);
        cpuS.push_back(sample->cpuS);
        peakMiB.push_back(sample->peakMiB);
        return true;
    }

    void clear() {
        paintMs.clear();
        cpuS.clear();
        peakMiB.clear();
    }

    // The median, min and max of each measure, in the columns whose header compareStart prints.
    void print() const {
        std::printf("%-12s %9.1f %7.1f %7.1f %9.3f %7.3f %7.3f %9.1f %7.1f %7.1f\n", name,
                    median(paintMs), lowest(paintMs), highest(paintMs), median(cpuS), lowest(cpuS),
                    highest(cpuS), median(peakMiB), lowest(peakMiB), highest(peakMiB));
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
        // For even i the bare window goes first, for odd i the main menu, so neither side always
        // runs right after the other.
        Series& first = i % 2 == 0 ? bare : menu;
        Series& second = i % 2 == 0 ? menu : bare;
        if (!first.add() || !second.add()) {
            return false;
        }
    }
    return true;
}

// Each statistic is divided on its own, so the min ratio is the ratio of the two minima, not the
// smallest ratio of any run. For example, medians of 120 ms and 100 ms give 1.20.
void printRatio(const char* what, const std::vector<double>& menu,
                const std::vector<double>& bare) {
    std::printf("pelorin/bare %-14s median %.2f, min %.2f, max %.2f\n", what,
                median(menu) / median(bare), lowest(menu) / lowest(bare),
                highest(menu) / highest(bare));
}

// Where the children run: the Linux programs beside this one, or the Windows ones under Wine.
struct Sides {
    std::vector<std::string> prefix;  // {"wine"} under Wine
    fs::path folder;
    std::string suffix;  // ".exe" under Wine

    // For example, natively "<folder>/startup_bench --menu-child", and under Wine "wine
    // <folder>/startup_bench.exe --menu-child".
    std::vector<std::string> command(const char* program,
                                     std::vector<std::string> arguments) const {
        std::vector<std::string> all(prefix);
        all.push_back((folder / (program + suffix)).string());
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }
};

// Neither side adds environment variables or changes folder. Returns 1 as soon as any child fails
// to report.
int compareStart(const Sides& sides, int runs, bool emptyBare) {
    Series bare{"bare window",
                {sides.command("bare_window", emptyBare ? std::vector<std::string>{"--empty"}
                                                        : std::vector<std::string>{}),
                 {},
                 {}},
                {},
                {},
                {}};
    Series menu{
        "main menu", {sides.command("startup_bench", {"--menu-child"}), {}, {}}, {}, {}, {}};
    if (!measure(bare, menu, runs)) {
        return 1;
    }
    // The children inherit this variable, so the scale printed is theirs.
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    std::printf(
        "%d runs each, interleaved; window shown, then %d s idle; scale %s; bare window %s\n", runs,
        kIdleAfterPaintMs / 1000, scale != nullptr ? scale : "1",
        emptyBare ? "empty" : "with the menu's texts");
    std::printf("%-12s %9s %7s %7s %9s %7s %7s %9s %7s %7s\n", "", "paint ms", "min", "max",
                "CPU s", "min", "max", "peak MiB", "min", "max");
    bare.print();
    menu.print();
    printRatio("CPU time", menu.cpuS, bare.cpuS);
    printRatio("peak memory", menu.peakMiB, bare.peakMiB);
    printRatio("first paint", menu.paintMs, bare.paintMs);
    std::printf("goal: CPU time and peak memory at most 1.10 each (medians)\n");
    return 0;
}

// The Tests click opens the Tests screen itself: the settings say not to ask for a figure.
// Elsewhere than under Wine the settings file of a folder of the bench's own says so, and the
// children run there, so no results file of the user's is read either.
struct ShowPlace {
    std::vector<std::string> environment;
    std::string folder;
};

// mkdtemp fills in the XXXXXX and creates the folder. The settings file written there holds
// Test_DontAsk set to 1. XDG_CONFIG_HOME points the children at that folder's config subfolder.
ShowPlace makeShowPlace() {
    char name[] = "/tmp/pelorin-first-show-XXXXXX";
    const fs::path folder = mkdtemp(name);
    fs::create_directories(folder / "config" / "Pelorin");
    std::ofstream(folder / "config" / "Pelorin" / "user.reg")
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Test_DontAsk\"=\"1\"\r\n\r\n";
    return {{"XDG_CONFIG_HOME=" + (folder / "config").string()}, folder.string()};
}

// Its output goes nowhere: the server it may start keeps what it was given open.
bool runWineTool(std::vector<std::string> args) {
    // Returns true only if the tool started and exited with status 0.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = pointers(args);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

const std::vector<std::string> kWineDontAsk = {
    "wine", "reg", "add", "HKCU\\software\\Pelorin", "/v", "Test_DontAsk", "/t", "REG_SZ",
    "/d",   "1",   "/f"};
// Removes the value again once the first shows are done.
const std::vector<std::string> kWineAskAgain = {
    "wine", "reg", "delete", "HKCU\\software\\Pelorin", "/v", "Test_DontAsk", "/f"};

int compareFirstShows(const Sides& sides, int runs) {
    // Under Wine the program reads the Wine registry, so the settings file's environment entry is
    // not passed. The bench's folder is still the working directory.
    const bool wine = !sides.prefix.empty();
    const ShowPlace place = makeShowPlace();
    if (wine && !runWineTool(kWineDontAsk)) {
        std::fputs("could not set the figure setting in the Wine registry\n", stderr);
        return 1;
    }
    std::printf("\nfirst show, click to the end of the first paint, %d runs each\n", runs);
    std::printf("%-12s %9s %7s %7s\n", "", "ms", "min", "max");
    int failed = 0;
    for (const char* screen : {"tests", "options", "exam-menu", "results"}) {
        const Launch launch{sides.command("startup_bench", {"--show-child", screen}),
                            wine ? std::vector<std::string>{} : place.environment, place.folder};
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const std::optional<Sample> sample = runChild(launch);
            // A failing screen stops its own runs and adds to the failure count; the remaining
            // screens are still measured.
            if (!sample) {
                std::fprintf(stderr, "%s did not report its first show\n", screen);
                ++failed;
                break;
            }
            // The child reports nanoseconds, so "45000000" becomes 45.0 ms.
            times.push_back(std::atof(sample->line.c_str()) / 1e6);
        }
        if (!times.empty()) {
            std::printf("%-12s %9.1f %7.1f %7.1f\n", screen, median(times), lowest(times),
                        highest(times));
        }
    }
    if (wine) {
        // The value is removed even when a screen failed; the tool's result is not checked.
        runWineTool(kWineAskAgain);
    }
    fs::remove_all(place.folder);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int drive(int argc, char** argv) {
    // The executable's own path, so the sibling programs are found whatever the working directory.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    Sides sides{{}, self.parent_path(), ""};
    int runs = 10;
    bool emptyBare = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wine") == 0 && i + 1 < argc) {
            sides = {{"wine"}, fs::absolute(argv[++i]), ".exe"};
        } else if (std::strcmp(argv[i], "--empty") == 0) {
            emptyBare = true;
        } else {
            // Any other argument is taken as the run count, kept at least 1, so text that is not a
            // number gives one run.
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    // Under Wine, the server stays up between the runs, as it does on a desktop; one already
    // up (a run before this one) is kept, which this start of it finds and leaves alone.
    if (!sides.prefix.empty()) {
        // Makes the Wine server persistent, so it stays up between the runs instead of restarting
        // for each child.
        runWineTool({"wineserver", "-p"});
    }
    const int status = compareStart(sides, runs, emptyBare);
    // The first shows run only if the start comparison succeeded.
    return status != 0 ? status : compareFirstShows(sides, runs);
}

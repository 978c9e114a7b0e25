// Big data files: what showing the results, saving a result, opening Options and its OK cost
// with a results file and a settings file far bigger than the program ever writes, and what
// files of gigabytes (sparse) cost to be refused. Each step runs in a child process of its own,
// so its peak memory and the bytes it read and wrote are its own.
//
//   data_files_bench [results MB, default 50] [settings MB, default 50] [folder, default /tmp]
//                    [huge files GiB, default 2]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "exam/results_file.h"
#include "forms/fonts.h"
#include "forms/resources.h"
#include "platform/big_files.h"
#include "platform/code_page.h"
#include "platform/data_file.h"
#include "platform/registry_file.h"
#include "settings/options_screen.h"
#include "settings/reg.h"

namespace fs = std::filesystem;

namespace {

double cpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A count of /proc/self/io so far: rchar (bytes read through any call), wchar (written).
long long ioCount(const std::string& name) {
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == name + ":") {
            return value;
        }
    }
    return -1;
}

double peakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs work in a child and prints its wall time, CPU time, peak memory and the bytes it read
// and wrote; with a file's size, how many times that is, which for a settings file is the
// number of its reads and saves. work returns what went wrong, or nothing; it may add what it
// measured itself to note.
void measure(const char* what, const std::function<std::string(std::string& note)>& work,
             std::uintmax_t fileSize = 0) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::string note;
        const long long readBefore = ioCount("rchar");
        const long long writtenBefore = ioCount("wchar");
        const std::string outcome = work(note);
        const auto read = static_cast<double>(ioCount("rchar") - readBefore);
        const auto written = static_cast<double>(ioCount("wchar") - writtenBefore);
        std::printf("  %-42s %8.1f MiB read, %8.1f MiB written", what, read / (1 << 20),
                    written / (1 << 20));
        if (fileSize > 0) {
            const auto size = static_cast<double>(fileSize);
            std::printf(" (%.2f and %.2f times the file)", read / size, written / size);
        }
        std::printf("%s\n", note.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "%s", outcome.c_str());
        std::fflush(stderr);
        ::_exit(outcome.empty() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.3f s wall %8.3f s CPU %9.1f MiB peak%s\n", what, wall, cpuSeconds(usage),
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
}

void writeResultsFile(const fs::path& file, std::size_t megabytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string record = "Old pupil           7.5  5  01.01.2023  ";
    for (std::size_t written = 0; written < megabytes << 20; written += record.size()) {
        out << record;
    }
}

std::string showResults(const fs::path& file) {
    const ResultsFileContents shown = ReadExamResults(file, CodePage(1252));
    return shown.ok() && shown.records.size() == kShownResults ? "" : shown.error + "\n";
}

std::string saveResult(const fs::path& file) {
    return AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252)).error;
}

// A file of gigabytes is to be refused, in little memory and at once, and left as it was.
std::string refused(const std::string& error, const fs::path& file, std::uintmax_t size,
                    std::string& note) {
    note = ": " + error;
    const bool tooBig =
        error.find(make_error_code(DataFileError::TooBig).message()) != std::string::npos;
    return tooBig && fs::file_size(file) == size ? "" : "not refused as too big\n";
}

// Options' OK as the settings store sees it (the screen would show the refusal in a box).
std::string saveSettings(const fs::path& file) {
    FileRegistry registry(file);
    {
        const HeldWrites held(registry);
        reg::CreateKey(registry, kHkeyCurrentUser, "software\\Pelorin");
        for (const char* name :
             {"Learn_Time", "Test_Number", "Test_DontAsk", "Exam_min", "Animat_OFF"}) {
            reg::WriteKeyValue(registry, kHkeyCurrentUser, "software\\Pelorin", name,
                               reg::RegValue{std::int32_t{1}});
        }
    }
    return registry.takeWriteFailure().value_or("saved");
}

// A file of zeros but for its start, taking no room on the disk.
void makeSparse(const fs::path& file, const std::string& start, std::uintmax_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
    fs::resize_file(file, size);
}

// The program as it starts, on the offscreen platform, with its settings file under
// configHome: the real services, the file found as the program finds it.
class Program {
  public:
    explicit Program(const fs::path& configHome) : environment_(configHome) {
        initResources();
        installFontSubstitutes();
        QApplication::setQuitOnLastWindowClosed(false);
        app_ = std::make_unique<App>(makeSystemServices());
    }

    App& app() { return *app_; }

  private:
    // Set before the application starts.
    struct Environment {
        explicit Environment(const fs::path& configHome) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        }
    };

    Environment environment_;
    int argc_ = 1;
    char name_[16] = "pelorin";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    std::unique_ptr<App> app_;  // made once the pictures and fonts are in, as the program does
};

template <typename Step>
double secondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string timesNote(double seconds, double peakBefore) {
    char text[160];
    std::snprintf(text, sizeof text, ", %.3f s for the step itself, %.1f MiB peak before it",
                  seconds, peakBefore);
    return text;
}

// The main menu's Options: the screen loaded (every setting read as the screen reads them) and
// shown.
std::string openOptions(const fs::path& configHome, std::string& note) {
    Program program(configHome);
    const double peakBefore = peakMiB();
    Options* options = nullptr;
    const double seconds = secondsOf([&] {
        options = &program.app().forms.get<Options>();
        options->show();
        QCoreApplication::processEvents();
    });
    note = timesNote(seconds, peakBefore);
    return options->Text3.text() == QStringLiteral("5") ? "" : "Learn_Time was not read\n";
}

// Options opened, then its OK: the five settings saved.
std::string optionsOk(const fs::path& configHome, std::string& note) {
    Program program(configHome);
    Options& options = program.app().forms.get<Options>();
    options.show();
    QCoreApplication::processEvents();
    const double peakBefore = peakMiB();
    const auto size = static_cast<double>(fs::file_size(configHome / "Pelorin" / "user.reg"));
    const auto readBefore = static_cast<double>(ioCount("rchar"));
    const auto writtenBefore = static_cast<double>(ioCount("wchar"));
    const double seconds = secondsOf([&] {
        options.Label2.onClick();
        QCoreApplication::processEvents();
    });
    char counts[120];
    std::snprintf(counts, sizeof counts, "; the OK alone read %.2f and wrote %.2f times the file",
                  (static_cast<double>(ioCount("rchar")) - readBefore) / size,
                  (static_cast<double>(ioCount("wchar")) - writtenBefore) / size);
    note = timesNote(seconds, peakBefore) + counts;
    return options.isVisible() ? "Options stayed open: the settings were not saved\n" : "";
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t resultsMegabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const std::size_t settingsMegabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 50;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    const std::uintmax_t hugeSize = (argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 2) << 30;
    const fs::path folder = base / ("pelorin-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path results = folder / "tkLib.dll";
    const fs::path configHome = folder / "config";
    const fs::path settings = configHome / "Pelorin" / "user.reg";
    fs::create_directories(settings.parent_path());

    measure("writing the settings file", [&](std::string&) {
        std::ofstream(settings, std::ios::binary) << bigSettingsFile(settingsMegabytes << 20);
        return std::string();
    });
    // A user's file was last changed long before Options opens; one changed within the last
    // seconds is read afresh at every call, since its times could hide another change.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    measure("writing the results file", [&](std::string&) {
        writeResultsFile(results, resultsMegabytes);
        return std::string();
    });
    std::printf("results file %ju bytes, settings file %ju bytes\n",
                static_cast<std::uintmax_t>(fs::file_size(results)),
                static_cast<std::uintmax_t>(fs::file_size(settings)));

    measure("results screen: the ten results shown",
            [&](std::string&) { return showResults(results); });
    measure("exam end: one result saved", [&](std::string&) { return saveResult(results); });
    std::this_thread::sleep_until(settled);
    const std::uintmax_t settingsSize = fs::file_size(settings);
    measure(
        "Options opened: its settings read",
        [&](std::string& note) { return openOptions(configHome, note); }, settingsSize);
    measure(
        "Options OK: five settings saved",
        [&](std::string& note) { return optionsOk(configHome, note); }, settingsSize);

    std::printf("files of %ju bytes, sparse\n", static_cast<std::uintmax_t>(hugeSize));
    std::string firstResults;
    {
        std::ifstream in(results, std::ios::binary);
        firstResults.resize(400);
        in.read(firstResults.data(), 400);
    }
    makeSparse(results, firstResults, hugeSize);
    makeSparse(settings, bigSettingsFile(1 << 10), hugeSize);
    measure("huge results file: the ten results shown",
            [&](std::string&) { return showResults(results); });
    measure("huge results file: one result saved", [&](std::string& note) {
        return refused(saveResult(results), results, hugeSize, note);
    });
    measure("huge settings file: five settings saved", [&](std::string& note) {
        return refused(saveSettings(settings), settings, hugeSize, note);
    });

    fs::remove_all(folder);
    return 0;
}

// Big data files: what showing the results, saving a result, loading the settings and saving
// them cost with a results file and a settings file far bigger than the program ever writes.
// Each step runs in a child process of its own, so its peak memory is its own.
//
//   data_files_bench [results MB, default 200] [settings MB, default 50] [folder, default /tmp]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "exam/results_file.h"
#include "platform/big_files.h"
#include "platform/code_page.h"
#include "platform/registry_file.h"
#include "settings/reg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyPath = "software\\Pelorin";

double cpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs work in a child and prints its wall time, CPU time and peak memory.
void measure(const char* what, const std::function<std::string()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string outcome = work();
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

// What loading the Options screen reads: five values, each by its own open, query and close.
std::string loadSettings(const fs::path& file) {
    FileRegistry registry(file);
    for (const char* name :
         {"Learn_time", "test_number", "test_dontask", "exam_min", "animat_off"}) {
        static_cast<void>(reg::ReadKeyValue(registry, kHkeyCurrentUser, kKeyPath, name));
    }
    return "";
}

// What the Options screen's OK writes.
std::string saveSettings(const fs::path& file) {
    FileRegistry registry(file);
    reg::CreateKey(registry, kHkeyCurrentUser, kKeyPath);
    for (const char* name :
         {"Learn_Time", "Test_Number", "Test_DontAsk", "Exam_min", "Animat_OFF"}) {
        reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, name,
                           reg::RegValue(std::string("1")));
    }
    return registry.takeWriteFailure().value_or("");
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t resultsMegabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::size_t settingsMegabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 50;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    const fs::path folder = base / ("pelorin-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path results = folder / "tkLib.dll";
    const fs::path settings = folder / "user.reg";

    measure("writing the results file", [&] {
        writeResultsFile(results, resultsMegabytes);
        return std::string();
    });
    measure("writing the settings file", [&] {
        std::ofstream(settings, std::ios::binary) << bigSettingsFile(settingsMegabytes << 20);
        return std::string();
    });
    std::printf("results file %ju bytes, settings file %ju bytes\n",
                static_cast<std::uintmax_t>(fs::file_size(results)),
                static_cast<std::uintmax_t>(fs::file_size(settings)));

    measure("results screen: the ten results shown", [&] { return showResults(results); });
    measure("exam end: one result saved", [&] { return saveResult(results); });
    measure("Options opened: five settings read", [&] { return loadSettings(settings); });
    measure("Options OK: five settings saved", [&] { return saveSettings(settings); });

    fs::remove_all(folder);
    return 0;
}

// Saves exam results and settings in a loop until it is killed, noting each save it begins and
// each one that succeeded; then, after a kill, checks both files byte for byte against those
// notes. Driven by kill_test.sh.
//
//   pelorin_crash_driver init  <folder>   the starting files
//   pelorin_crash_driver run   <folder>   saves until killed
//   pelorin_crash_driver once  <folder>   one save of each file, then stops
//   pelorin_crash_driver check <folder>   one line of findings; exit status 1 if a file is torn,
//                                         a noted save is lost or temporary files pile up
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "exam/results_file.h"
#include "platform/code_page.h"
#include "platform/registry_file.h"
#include "platform/registry_format.h"
#include "settings/reg.h"

namespace fs = std::filesystem;

namespace {

constexpr char kKey[] = "HKEY_CURRENT_USER\\software\\Pelorin";
constexpr char kKeyPath[] = "software\\Pelorin";
constexpr char kCounter[] = "Counter";
constexpr std::size_t kRecord = 40;
constexpr std::size_t kKept = 10;
constexpr int kMaxLeftovers = 2;  // one per file: the one a killed save was writing

// Lines a save must keep whatever it writes.
const std::string kSettingsStart =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"
    "\"Learn_Time\"=\"3\"\r\n"
    "; kept by hand\r\n"
    "\"Other\"=hex:01,02,\\\r\n"
    "  03\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\software\\Other]\r\n"
    "\"x\"=\"1\"\r\n";

struct Files {
    fs::path results;
    fs::path settings;
    fs::path notes;
};

Files filesIn(const fs::path& folder) {
    return {folder / "tkLib.dll", folder / "user.reg", folder / "notes.log"};
}

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- What each state of the files holds ---------------------------------------------------

std::string resultRecord(long n) {
    const ExamResultRecord record =
        makeExamResultRecord("Pupil " + std::to_string(n), std::to_string(n % 11),
                             static_cast<std::int16_t>(n % 500), "11.12.2023", CodePage(1252));
    std::string bytes(kRecord, '\0');
    std::memcpy(bytes.data(), &record, kRecord);
    return bytes;
}

// After n results: the last ten of them, oldest first.
std::string resultsAfter(long n) {
    std::string bytes;
    for (long k = std::max(1L, n - static_cast<long>(kKept) + 1); k <= n; ++k) {
        bytes += resultRecord(k);
    }
    return bytes;
}

// After n settings saves: the starting file with the counter at n.
std::string settingsAfter(long n) {
    if (n == 0) {
        return kSettingsStart;
    }
    RegDocument document = RegDocument::parse(kSettingsStart);
    const std::string text = std::to_string(n);
    document.setValue(kKey, kCounter, RegData{kRegSz, text});
    return document.serialize();
}

// ---- Notes: one write per line, so a kill never leaves half a line -------------------------

void note(const Files& files, char what, long n) {
    const int fd = ::open(files.notes.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const std::string line = what + std::string(" ") + std::to_string(n) + "\n";
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("notes");
        std::exit(2);
    }
    ::close(fd);
}

struct Notes {
    long resultsSaved = 0;  // the last result whose save returned success
    long settingsSaved = 0;
    char lastBegun = 0;  // 'r' or 's' when the last line begins a save that never returned
};

Notes readNotes(const Files& files) {
    Notes notes;
    std::ifstream in(files.notes);
    char what = 0;
    long n = 0;
    while (in >> what >> n) {
        notes.lastBegun = (what == 'r' || what == 's') ? what : 0;
        if (what == 'R') {
            notes.resultsSaved = n;
        } else if (what == 'S') {
            notes.settingsSaved = n;
        }
    }
    return notes;
}

// ---- Saving ------------------------------------------------------------------------------

// How far the files got, read from the files themselves: a save may have finished just before
// the kill without being noted.
long resultsSoFar(const Files& files) {
    const std::string bytes = readFile(files.results).value_or("");
    if (bytes.size() < kRecord) {
        return 0;
    }
    const std::string name = bytes.substr(bytes.size() - kRecord, 20);
    return std::stol(name.substr(std::strlen("Pupil ")));
}

long settingsSoFar(const Files& files) {
    const auto value =
        RegDocument::parse(readFile(files.settings).value_or("")).value(kKey, kCounter);
    return value ? std::stol(value->bytes) : 0;
}

void saveResult(const Files& files, long n) {
    note(files, 'r', n);
    const ResultsFileStatus status =
        AppendExamResult(files.results, "Pupil " + std::to_string(n), std::to_string(n % 11),
                         static_cast<std::int16_t>(n % 500), "11.12.2023", CodePage(1252));
    if (!status.ok()) {
        std::fprintf(stderr, "%s\n", status.error.c_str());
        std::exit(2);
    }
    note(files, 'R', n);
}

void saveSetting(const Files& files, long n) {
    note(files, 's', n);
    FileRegistry registry(files.settings);
    reg::WriteKeyValue(registry, kHkeyCurrentUser, kKeyPath, kCounter,
                       reg::RegValue(std::to_string(n)));
    if (const auto failure = registry.takeWriteFailure()) {
        std::fprintf(stderr, "%s\n", failure->c_str());
        std::exit(2);
    }
    note(files, 'S', n);
}

// A save that finished just before the kill, unnoted, was accepted by the check; it counts as
// saved from now on.
void save(const Files& files, bool forever) {
    const Notes notes = readNotes(files);
    long results = resultsSoFar(files);
    long settings = settingsSoFar(files);
    if (results > notes.resultsSaved) {
        note(files, 'R', results);
    }
    if (settings > notes.settingsSaved) {
        note(files, 'S', settings);
    }
    do {
        saveResult(files, ++results);
        saveSetting(files, ++settings);
    } while (forever);
}

// ---- Checking ----------------------------------------------------------------------------

enum class Finding { Saved, SavedUnnoted, Lost, Torn };

// The file must hold the last noted save, or the next one if it had begun.
Finding judge(const std::optional<std::string>& bytes, long saved, bool nextBegun,
              std::string (*after)(long)) {
    const std::string content = bytes.value_or("");
    if (content == after(saved)) {
        return Finding::Saved;
    }
    if (nextBegun && content == after(saved + 1)) {
        return Finding::SavedUnnoted;
    }
    for (long older = saved - 1; older >= 0 && older >= saved - 50; --older) {
        if (content == after(older)) {
            return Finding::Lost;
        }
    }
    return Finding::Torn;
}

const char* shown(Finding finding) {
    switch (finding) {
        case Finding::Saved:
            return "saved";
        case Finding::SavedUnnoted:
            return "saved-unnoted";
        case Finding::Lost:
            return "LOST";
        case Finding::Torn:
            return "TORN";
    }
    return "?";
}

// Anything beside the two files and the notes: what killed saves left behind.
int strayFiles(const Files& files) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(files.notes.parent_path())) {
        const fs::path& path = entry.path();
        count += path == files.results || path == files.settings || path == files.notes ? 0 : 1;
    }
    return count;
}

int check(const fs::path& folder) {
    const Files files = filesIn(folder);
    const Notes notes = readNotes(files);
    const Finding results =
        judge(readFile(files.results), notes.resultsSaved, notes.lastBegun == 'r', resultsAfter);
    const Finding settings =
        judge(readFile(files.settings), notes.settingsSaved, notes.lastBegun == 's', settingsAfter);
    const int temps = strayFiles(files);
    const char* during = notes.lastBegun == 'r'   ? "results"
                         : notes.lastBegun == 's' ? "settings"
                                                  : "between";
    std::printf("killed=%s results=%s settings=%s temps=%d\n", during, shown(results),
                shown(settings), temps);
    const bool bad = results == Finding::Lost || results == Finding::Torn ||
                     settings == Finding::Lost || settings == Finding::Torn ||
                     temps > kMaxLeftovers;
    return bad ? 1 : 0;
}

int init(const fs::path& folder) {
    std::ofstream out(filesIn(folder).settings, std::ios::binary | std::ios::trunc);
    out << kSettingsStart;
    return out ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s init|run|once|check <folder>\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    const fs::path folder = argv[2];
    if (what == "init") {
        return init(folder);
    }
    if (what == "run" || what == "once") {
        save(filesIn(folder), what == "run");
        return 0;
    }
    if (what == "check") {
        return check(folder);
    }
    std::fprintf(stderr, "unknown command %s\n", what.c_str());
    return 2;
}

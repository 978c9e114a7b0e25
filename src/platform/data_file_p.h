// The data file's save as the system carries it out: the state of an open data file and the
// steps data_file.cpp takes, declared once here and defined once for each system, in
// data_file_posix.cpp and data_file_windows.cpp. Private to those three files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/data_file.h"

// What identifies the open file and what a save must keep of it, as the system tells it.
#ifdef _WIN32
#include "platform/windows_api.h"

struct SystemFile {
    BY_HANDLE_FILE_INFORMATION identity{};
    std::int64_t changed = 0;  // ChangeTime, as a FILETIME
};
#else
#include <sys/stat.h>

struct SystemFile {
    int folderFd = -1;  // the file's folder, reached through this descriptor only
    struct stat info {};
};
#endif

// The file a save is about: where it lives once links are followed, and what was opened there.
struct DataFile::State {
    Mode mode = Mode::Update;
    std::filesystem::path path;    // the file the links end at
    std::filesystem::path folder;  // its folder
    std::filesystem::path name;    // its name in that folder
    int fd = -1;
    bool exists = false;
    bool inPlaceOnly = false;  // a rename would lose something a plain write keeps
    bool saved = false;
    std::uint64_t size = 0;
    std::optional<ReplaceFailure> failure;
    SystemFile system;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    std::filesystem::path inFolder(const std::filesystem::path& entry) const {
        return folder / entry;
    }
};

namespace data_file_system {

using State = DataFile::State;

// ---- Shared by both systems (data_file.cpp) --------------------------------------------------

inline constexpr int kNameAttempts = 100;

std::error_code errnoCode(int error);
std::error_code replacedMeanwhile();
std::filesystem::path folderOf(const std::filesystem::path& file);

// Names no other writer can guess, without any state kept between calls.
class NameSource {
  public:
    NameSource();
    // Six letters or digits, to follow tempFileNamePrefix.
    std::filesystem::path::string_type next();

  private:
    std::uint64_t mix();
    std::uint64_t state_;
};

// Whether name is prefix and six letters or digits: a temporary file of this program's.
bool isOwnTempName(const std::filesystem::path& name, const std::filesystem::path& prefix);

struct TempFile {
    std::filesystem::path name;  // in the file's folder
    int fd = -1;
    std::error_code error;
};

// ---- Each system's own (data_file_posix.cpp, data_file_windows.cpp) -------------------------

void closeFd(int& fd);
// Closes what the system part of the state holds open.
void closeSystemFile(State& state);

// Fills state for target as opened in state.mode; an absent file is no error.
std::error_code openState(State& state, const std::filesystem::path& target);
// The name still leads to the file that was opened, or, for a new file, to nothing.
std::error_code stillTheOpenedFile(const State& state);
std::error_code readAtFd(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes);
// Of an open file, as it was opened.
FileStamp stampOf(const State& state);

// A new file under a name of tempFileNamePrefix's, beside the file, that no other save's
// leftover sweep removes while it is written.
TempFile createTempFile(const State& state);
// The old file's mode (and owner and group where allowed) on the new one; failures leave what
// the system allows, as a plain write to a new file would.
void giveTargetsMode(int fd, const State& state);
std::error_code syncFd(int fd);
std::error_code closeFile(int fd);
// Replaces the name itself: whatever it leads to by then, nothing behind it is written.
std::error_code renameOver(const State& state, const std::filesystem::path& temp);
// Makes the rename itself survive a power cut; a failure changes nothing the caller could act on.
void syncFolder(const State& state);
void removeTemp(const State& state, const std::filesystem::path& temp);
// Temporary files that earlier saves of the file left behind, and only those.
void removeLeftovers(const State& state);

// For an in-place write: the file made where there was none (0 or the errno), the position
// back at its start, its length, and its space claimed ahead so a full disk fails first.
int createTarget(const State& state, int& fd);
std::error_code rewind(int fd);
std::error_code setSize(int fd, std::uint64_t size);
std::error_code reserveSpace(int fd, std::uint64_t size);

}  // namespace data_file_system

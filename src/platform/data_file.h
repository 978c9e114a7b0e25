// Replacing a file so that it is always either the old or the new one, whole, while keeping what
// writing it in place would keep, and never writing anything but the file that was opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Writes all of bytes to the open file fd; returns 0 or the errno of the failure.
using FileWriter = std::function<int(int fd, std::string_view bytes)>;

int writeAllBytes(int fd, std::string_view bytes);

// Runs once the new content is complete and flushed in tempFile, just before it replaces the
// target; returning false abandons the replace as a crash at that moment would. A file written in
// place has no temporary file, so this does not run for it.
using BeforeReplaceHook = std::function<bool(const std::filesystem::path& tempFile)>;

// The steps of a save as they reach the disk, for tests to see their order.
enum class SaveStep {
    Write,       // the new content is written (to the temporary file, or in place)
    Sync,        // ... and flushed to the disk
    Rename,      // the temporary file takes the file's place
    SyncFolder,  // the rename is flushed to the disk
};

using SaveStepObserver = std::function<void(SaveStep step)>;

struct ReplaceOptions {
    FileWriter writer = writeAllBytes;  // lets tests fail a write half-way
    BeforeReplaceHook beforeReplace;
    SaveStepObserver onStep;
};

enum class ReplaceStep {
    OpenTarget,     // the file is there but may not be written (read-only, a folder, ...)
    WriteTemp,      // the temporary file could not be filled
    BeforeReplace,  // beforeReplace abandoned the replace
    Rename,         // the temporary file could not take the file's place
    WriteInPlace,   // writing the file itself failed
};

struct ReplaceFailure {
    ReplaceStep step;
    std::error_code error;       // empty when beforeReplace abandoned the replace
    std::filesystem::path file;  // what the error is about: the temporary file or the target
};

// Reasons of this program's own, beside the system's.
enum class DataFileError {
    NotARegularFile = 1,  // a folder, a pipe, a device: nothing to keep data in
    ReplacedMeanwhile,    // the name no longer leads to the file that was opened
    ReadOnly,             // Windows' read-only attribute: named, so the user knows what to clear
    TooBig,               // over kLargestDataFile: read whole, it would take several times that
};

// The program's own files stay under a kilobyte. One read whole is parsed, changed and written
// again in a few times its size, so a file a fault made gigabytes long is refused instead.
inline constexpr std::uint64_t kLargestDataFile = std::uint64_t{64} << 20;

std::error_code make_error_code(DataFileError error);

namespace std {
template <>
struct is_error_code_enum<DataFileError> : true_type {};
}  // namespace std

// What the system keeps of a file that changes whenever its content does: which file it is, its
// size and its times (nanoseconds since 1970). Two equal stamps are the same content only where
// the times cannot be equal by chance: when the file last changed well before the first stamp
// was taken, since a file system keeps its times in steps (two seconds on FAT).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;  // the last change of content or attributes, which no call can set
    // False where the file system's times need not follow the content: one run by a user-space
    // daemon (fusefat never changes them) or a server, or one that keeps no times at all.
    bool timesKept = true;

    bool operator==(const FileStamp&) const = default;
};

// A data file opened once, then read and saved through what was opened, never by its path
// again, so nobody can slip another file under the name in between.
//
// Opening follows symbolic links as the kernel's protected_symlinks rule does (see
// mayFollowLink) and never waits: anything but a regular file is refused. An absent file is no
// failure; it is made by the save (or, for ReadOrCreate, at once, empty).
//
// The save writes the bytes to a temporary file created exclusively under a new name beside the
// file, private to the user until it is complete, flushes it to the disk, gives it the old
// file's mode (and owner and group where allowed) and renames it over the file, so a crash
// leaves the old or the new file, whole. Just before the rename (or an in-place write) it checks
// that the name still leads to the file that was opened; if not, nothing is saved. The file is
// written in place instead where no temporary file can be made beside it, where it has several
// hard links, and where a rename could not keep its owner. Temporary files that earlier saves of
// the same file left behind (killed before their rename) are removed first. Only failures of the
// in-place write can leave the file changed; every other failure leaves it as it was, and a
// temporary file this call made is gone again. The folder must exist.
//
// data_file.cpp holds the save itself; data_file_posix.cpp and data_file_windows.cpp what each
// system does for its steps, behind data_file_p.h.
class DataFile {
  public:
    enum class Mode {
        Update,        // read and then saved; an existing file must be writable
        Read,          // read only
        ReadOrCreate,  // read only; an absent file is created empty
    };

    static DataFile open(const std::filesystem::path& target, Mode mode);

    DataFile(DataFile&&) noexcept;
    DataFile& operator=(DataFile&&) noexcept;
    ~DataFile();

    // Set when the open failed (step OpenTarget): nothing can be read or saved.
    const std::optional<ReplaceFailure>& failure() const;
    bool exists() const;
    std::uint64_t size() const;
    // As the file was when it was opened; none for an absent file.
    std::optional<FileStamp> stamp() const;
    // The file the links end at: where the content lives.
    const std::filesystem::path& path() const;

    // Up to length bytes from offset, appended to bytes; fewer only at the end of the file.
    std::error_code readAt(std::uint64_t offset, std::uint64_t length, std::string& bytes) const;
    // The whole file; one over kLargestDataFile is refused unread (DataFileError::TooBig).
    std::error_code readAll(std::string& bytes) const;

    // Saves bytes as the file; Update only, once.
    std::optional<ReplaceFailure> replace(std::string_view bytes,
                                          const ReplaceOptions& options = {});

    struct State;

  private:
    explicit DataFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// This program's temporary files for target are named by this prefix and six letters or digits,
// beside the file target ends at. Only plain files of that name belonging to the user count as
// leftovers; nothing else is ever removed.
std::filesystem::path tempFileNamePrefix(const std::filesystem::path& target);

// Removes what saves of target killed before their rename left, as the next save would; for the
// start of the program, so that a killed save's copy does not wait for a save that may not come.
void removeLeftoverTempFiles(const std::filesystem::path& target);

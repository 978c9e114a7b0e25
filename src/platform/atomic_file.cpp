/*
 * Opens a data file once and later replaces its whole content, normally by writing a fresh
 * temporary file beside it and renaming that over the name. DataFile::open follows links, opens
 * the file, and records its identity, its size and whether a rename would lose something. replace
 * may then run once: it sweeps this file's leftover temporary files, fills and flushes a new
 * temporary file, checks that the name still leads to the opened file, and renames over it. Where
 * no temporary file can be made, or the file has several links or another owner, it overwrites in
 * place instead. Windows and POSIX versions of each step share the same names.
 */
#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "platform/windows_api.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The six-letter suffix of a temporary name is drawn from these 62 letters. isOwnTempName accepts
// only these too, so a sweep matches only names a save could have created.
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// After this many names that are already taken, creation gives up with EEXIST.
constexpr int kNameAttempts = 100;

std::error_code errnoCode(int error) {
    return {error, std::generic_category()};
}

fs::path folderOf(const fs::path& file) {
    // A bare name lives in the current folder, so it yields "." rather than an empty path, which
    // could not be opened as a folder.
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

class DataFileErrorCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "data file"; }
    // The switch names every enumerator; any other number falls through to the generic text.
    std::string message(int error) const override {
        switch (static_cast<DataFileError>(error)) {
            case DataFileError::NotARegularFile:
                return "Not a regular file";
            case DataFileError::ReplacedMeanwhile:
                return "Replaced by another file while it was being saved";
        }
        return "Unknown error";
    }
};

// Names no other writer can guess, without any state kept between calls.
class NameSource {
  public:
    // Each source takes a fresh seed when constructed, so every createTempFile call starts its own
    // sequence from the clock and the random device.
    NameSource() : state_(seed()) {}

    fs::path::string_type next() {
        fs::path::string_type suffix;
        // Each letter uses the next mixed value modulo the letter count, so every call advances
        // the state six times.
        for (std::size_t i = 0; i < kSuffixLength; ++i) {
            suffix += static_cast<fs::path::value_type>(
                kNameLetters[static_cast<std::size_t>(mix() % kNameLetters.size())]);
        }
        return suffix;
    }

  private:
    static std::uint64_t seed() {
        auto value = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            // One draw shifted up and one below form a 64-bit word, which is XORed into the clock
            // reading.
            value ^= static_cast<std::uint64_t>(device()) << 32 | device();
        } catch (...) {
            // The clock alone still differs between calls; O_EXCL catches the rest.
        }
        return value;
    }

    // splitmix64
    std::uint64_t mix() {
        // Advances the state by a fixed step and scrambles the result, so consecutive calls give
        // unrelated values from a single counter.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

// True only for the prefix followed by exactly kSuffixLength letters from kNameLetters. Example:
// with a 20-character prefix, only a 26-character name can match.
bool isOwnTempName(const fs::path& name, const fs::path& prefix) {
    const fs::path::string_type& text = name.native();
    const fs::path::string_type& start = prefix.native();
    if (text.size() != start.size() + kSuffixLength || text.compare(0, start.size(), start) != 0) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start.size()), text.end(),
                       [](fs::path::value_type c) {
                           // Values of 0x80 and above are rejected before the narrowing cast, so a
                           // wide character cannot pass for a listed letter.
                           return static_cast<std::uint32_t>(c) < 0x80 &&
                                  kNameLetters.find(static_cast<char>(c)) != std::string_view::npos;
                       });
}

void notify(const ReplaceOptions& options, SaveStep step) {
    if (options.onStep) {
        options.onStep(step);
    }
}

// A caller's writer, or the plain one where it gave none; 0 or the errno of the failure.
int writeWith(const FileWriter& writer, int fd, std::string_view bytes) {
    return writer ? writer(fd, bytes) : writeAllBytes(fd, bytes);
}

std::error_code replacedMeanwhile() {
    return make_error_code(DataFileError::ReplacedMeanwhile);
}

// Result of one attempt to create a temporary file: on success fd is open and error is empty; on
// failure fd stays -1.
struct TempFile {
    fs::path name;  // in the file's folder
    int fd = -1;
    std::error_code error;
};

}  // namespace

// The file a save is about: where it lives once links are followed, and what was opened there.
struct DataFile::State {
    // Update by default; replace refuses any other mode.
    Mode mode = Mode::Update;
    fs::path path;    // the file the links end at
    fs::path folder;  // its folder
    fs::path name;    // its name in that folder
    int fd = -1;
    bool exists = false;
    bool inPlaceOnly = false;  // a rename would lose something a plain write keeps
    // Set by the first replace, so a second call on the same DataFile is refused.
    bool saved = false;
    // Bytes in the file when it was opened; 0 for a file that does not exist.
    std::uint64_t size = 0;
    // Set by open when opening fails; replace then returns it unchanged.
    std::optional<ReplaceFailure> failure;
#ifdef _WIN32
    // Volume serial and file index taken at open, compared later to tell whether the name still
    // leads to this file.
    BY_HANDLE_FILE_INFORMATION identity{};
#else
    // Descriptor of the folder. Every later lookup, creation and rename goes through it, so a
    // folder path renamed meanwhile cannot redirect them.
    int folderFd = -1;
    // The opened file's stat: device and inode for identity checks, and owner, group and mode to
    // copy onto the replacement.
    struct stat info {};
#endif

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    fs::path inFolder(const fs::path& entry) const {
        return folder / entry;
    }
};

namespace {

using State = DataFile::State;

#ifdef _WIN32

// Resets fd to -1, so a second close, as in the State destructor, does nothing.
void closeFd(int& fd) {
    if (fd >= 0) {
        _close(fd);
        fd = -1;
    }
}

// A symbolic link is followed once the file is open (GetFinalPathNameByHandleW).
fs::path finalPathOf(int fd, const fs::path& fallback) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::wstring buffer(MAX_PATH, L'\0');
    // Starts at MAX_PATH characters. A longer result reports the size it needs, so one retry at
    // length + 1 suffices; a zero return falls back to the path as given.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return fallback;
        }
        // A return below the buffer size is the count written without the terminator; otherwise it
        // is the size needed including it.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(length + 1);
    }
    return fallback;
}

int openFlags(DataFile::Mode mode) {
    switch (mode) {
        case DataFile::Mode::Update:
            return _O_RDWR;
        case DataFile::Mode::Read:
            return _O_RDONLY;
        case DataFile::Mode::ReadOrCreate:
            return _O_RDONLY | _O_CREAT;
    }
    return _O_RDONLY;
}

errno_t openPath(const fs::path& path, int flags, int& fd) {
    // _SH_DENYNO lets others keep the file open, and _O_NOINHERIT keeps the descriptor from child
    // processes. On failure fd is forced to -1 so callers can test it.
    const errno_t error = _wsopen_s(&fd, path.c_str(), _O_BINARY | _O_NOINHERIT | flags, _SH_DENYNO,
                                    _S_IREAD | _S_IWRITE);
    if (error != 0) {
        fd = -1;
    }
    return error;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& first, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION second{};
    return GetFileInformationByHandle(other, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

std::error_code openState(State& state, const fs::path& target) {
    state.path = target;
    errno_t error = openPath(target, openFlags(state.mode), state.fd);
    // A file the user may write but not read is still opened for update, write-only.
    if (error == EACCES && state.mode == DataFile::Mode::Update) {
        error = openPath(target, _O_WRONLY, state.fd);
    }
    // A missing file is not an error outside ReadOrCreate: the save will create it, so only the
    // folder and name are recorded and exists stays false.
    if (error == ENOENT && state.mode != DataFile::Mode::ReadOrCreate) {
        state.folder = folderOf(target);
        state.name = target.filename();
        return {};
    }
    if (error != 0) {
        return errnoCode(error);
    }
    state.exists = true;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(state.fd));
    // Pipes, consoles and devices are refused; only disk files go on.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        closeFd(state.fd);
        return make_error_code(DataFileError::NotARegularFile);
    }
    std::error_code ignored;
    // A link needs its final path, so the folder and name used later are those of the file it
    // leads to, and the rename replaces that file rather than the link.
    if (fs::is_symlink(fs::symlink_status(target, ignored))) {
        state.path = finalPathOf(state.fd, target);
    }
    state.folder = folderOf(state.path);
    state.name = state.path.filename();
    BY_HANDLE_FILE_INFORMATION& info = state.identity;
    if (GetFileInformationByHandle(handle, &info)) {
        // A rename would split several hard links, so such a file is written in place.
        state.inPlaceOnly = info.nNumberOfLinks > 1;
        state.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    }
    return {};
}

// The name still leads to the file that was opened, or, for a new file, to nothing.
std::error_code stillTheOpenedFile(const State& state) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so a link planted
    // under the name counts as a different file. FILE_FLAG_BACKUP_SEMANTICS lets the call open a
    // folder too.
    const HANDLE named =
        CreateFileW(state.path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        // A missing name is fine only when the file did not exist at open; every other failure
        // counts as a replacement.
        return !state.exists && gone ? std::error_code() : replacedMeanwhile();
    }
    // For a new file, any file found under the name means something else created it meanwhile.
    const bool same = state.exists && sameFile(state.identity, named);
    CloseHandle(named);
    return same ? std::error_code() : replacedMeanwhile();
}

std::error_code readAtFd(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes) {
    // Seeks once, then reads in chunks of up to 64 KiB. End of file ends the read early without an
    // error, so length may exceed what is left.
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
        return errnoCode(errno);
    }
    char buffer[65536];
    while (length > 0) {
        const auto chunk =
            static_cast<unsigned int>(std::min<std::uint64_t>(length, sizeof buffer));
        const int count = _read(fd, buffer, chunk);
        if (count < 0) {
            return errnoCode(errno);
        }
        if (count == 0) {
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
        length -= static_cast<std::uint64_t>(count);
    }
    return {};
}

// _O_EXCL refuses any name already taken, a link included; _SH_DENYRW keeps another save's
// leftover sweep from deleting the file while it is being written.
int createExclusive(const fs::path& path, int& fd) {
    const errno_t error =
        _wsopen_s(&fd, path.c_str(), _O_BINARY | _O_NOINHERIT | _O_WRONLY | _O_CREAT | _O_EXCL,
                  _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        fd = -1;
    }
    return error;
}

TempFile createTempFile(const State& state) {
    // Example: the temporary file for data.cfg gets the prefix plus six letters, in the same
    // folder as data.cfg.
    const fs::path prefix = tempFileNamePrefix(state.path);
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        const int error = createExclusive(state.inFolder(temp.name), temp.fd);
        // Only a taken name moves on to the next; success or any other error ends the loop, with
        // the error kept in temp.error.
        if (error != EEXIST) {
            temp.error = error == 0 ? std::error_code() : errnoCode(error);
            return temp;
        }
    }
    // Every attempt met a taken name; the returned name is the bare prefix and has no descriptor.
    return {prefix, -1, errnoCode(EEXIST)};
}

// Windows has no mode bits beyond read-only, and a read-only file was refused already.
void giveTargetsMode(int, const State&) {}

std::error_code syncFd(int fd) {
    return _commit(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return _close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code renameOver(const State& state, const fs::path& temp) {
    // MOVEFILE_REPLACE_EXISTING lets the move replace the target, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is flushed. A failure carries the Windows error code, not an
    // errno.
    if (MoveFileExW(state.inFolder(temp).c_str(), state.path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

void syncFolder(const State&) {
    // MOVEFILE_WRITE_THROUGH has already flushed the rename.
}

void removeTemp(const State& state, const fs::path& temp) {
    // The result is ignored; a temporary file that is not deleted matches the prefix and is left
    // for a later sweep.
    DeleteFileW(state.inFolder(temp).c_str());
}

std::error_code setSize(int fd, std::uint64_t size) {
    const errno_t error = _chsize_s(fd, static_cast<__int64>(size));
    return error == 0 ? std::error_code() : errnoCode(error);
}

// Growing the file first claims the space, so a full disk fails before any byte changes.
std::error_code reserveSpace(int fd, std::uint64_t size) {
    const __int64 oldSize = _filelengthi64(fd);
    // A file already this large, or one whose length cannot be read, needs no claim.
    if (oldSize < 0 || static_cast<std::uint64_t>(oldSize) >= size) {
        return {};
    }
    if (const std::error_code error = setSize(fd, size)) {
        // The old length is set back, so a failed claim leaves the file as it was; the restore's
        // own result is ignored in favour of the first error.
        static_cast<void>(setSize(fd, static_cast<std::uint64_t>(oldSize)));
        return error;
    }
    return {};
}

// A live save holds its temporary file open without sharing, so deleting it fails.
void removeLeftovers(const State& state) {
    const fs::path prefix = tempFileNamePrefix(state.path);
    std::error_code error;
    // An unreadable folder or an iteration error ends the sweep quietly; leftovers simply stay.
    for (fs::directory_iterator entry(state.folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (isOwnTempName(entry->path().filename(), prefix) &&
            entry->symlink_status(ignored).type() == fs::file_type::regular) {
            DeleteFileW(entry->path().c_str());
        }
    }
}

int createTarget(const State& state, int& fd) {
    // _O_EXCL makes this fail if something appeared at the name since open found none.
    return createExclusive(state.path, fd);
}

#else

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::optional<fs::path> readLinkAt(int folderFd, const fs::path& name) {
    // Doubles the buffer until readlinkat returns fewer bytes than it holds, since a full buffer
    // may mean the target was cut short. readlinkat adds no terminator, so the length alone marks
    // the end.
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folderFd, name.c_str(), text.data(), text.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return fs::path(text);
        }
        text.resize(text.size() * 2);
    }
}

// Opens the folder of file, which from then on is reached through that descriptor only.
std::error_code enterFolder(State& state, const fs::path& file) {
    state.path = file;
    state.folder = folderOf(file);
    state.name = file.filename();
    // Closes the folder from any earlier hop first, so each hop holds only one folder descriptor.
    closeFd(state.folderFd);
    state.folderFd = ::open(state.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return state.folderFd < 0 ? errnoCode(errno) : std::error_code();
}

// Walks the links one by one, each checked against the folder it lies in. What is not a link,
// or a chain too long, is left for the open to take or refuse.
std::error_code followLinks(State& state, fs::path file) {
    // Example: data.cfg linking to ../shared/data.cfg makes the second hop open ../shared, taken
    // relative to the first folder, and look at data.cfg there.
    for (int hop = 0;; ++hop) {
        if (const std::error_code error = enterFolder(state, file)) {
            return error;
        }
        struct stat link {};
        // The hop limit, a failed lookup and a non-link all stop the walk with the state set to
        // the current name. openInFolder's O_NOFOLLOW then refuses a name that is still a link.
        if (hop == kMaxLinkHops ||
            ::fstatat(state.folderFd, state.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            return {};
        }
        struct stat folder {};
        if (::fstat(state.folderFd, &folder) != 0) {
            return errnoCode(errno);
        }
        // In a folder that is both sticky and world-writable, a link is followed only if the user
        // or the folder's owner owns it.
        if (!mayFollowLink(link.st_uid, folder.st_uid, folder.st_mode, ::geteuid())) {
            return errnoCode(EACCES);
        }
        const std::optional<fs::path> next = readLinkAt(state.folderFd, state.name);
        // A link that cannot be read is left for the open to refuse.
        if (!next) {
            return {};
        }
        // A relative target is read from the link's own folder.
        file = next->is_absolute() ? *next : state.folder / *next;
    }
}

int openFlags(DataFile::Mode mode) {
    switch (mode) {
        case DataFile::Mode::Update:
            return O_RDWR;
        case DataFile::Mode::Read:
            return O_RDONLY;
        case DataFile::Mode::ReadOrCreate:
            return O_RDONLY | O_CREAT;
    }
    return O_RDONLY;
}

// O_NONBLOCK: a pipe or a device never makes the open wait; it is refused once open.
int openInFolder(const State& state, int flags) {
    // O_NOFOLLOW refuses a name that is a link by now, so what followLinks checked is what gets
    // opened. The 0666 mode is narrowed by the umask when ReadOrCreate creates the file.
    return ::openat(state.folderFd, state.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    0666);
}

std::error_code openState(State& state, const fs::path& target) {
    if (const std::error_code error = followLinks(state, target)) {
        return error;
    }
    state.fd = openInFolder(state, openFlags(state.mode));
    if (state.fd < 0 && errno == EACCES && state.mode == DataFile::Mode::Update) {
        state.fd = openInFolder(state, O_WRONLY);  // a file the user may write but not read
    }
    if (state.fd < 0) {
        // As on Windows, a missing file outside ReadOrCreate is no error; followLinks has already
        // recorded the folder and name.
        const bool absent = errno == ENOENT && state.mode != DataFile::Mode::ReadOrCreate;
        return absent ? std::error_code() : errnoCode(errno);
    }
    state.exists = true;
    // fstat on the descriptor describes the file actually opened, whatever the name leads to by
    // now.
    if (::fstat(state.fd, &state.info) != 0) {
        const std::error_code error = errnoCode(errno);
        closeFd(state.fd);
        return error;
    }
    if (!S_ISREG(state.info.st_mode)) {
        closeFd(state.fd);
        return make_error_code(DataFileError::NotARegularFile);
    }
    ::fcntl(state.fd, F_SETFL, ::fcntl(state.fd, F_GETFL) & ~O_NONBLOCK);
    state.size = static_cast<std::uint64_t>(state.info.st_size);
    state.inPlaceOnly =
        state.info.st_nlink > 1 || !renameKeepsOwner(state.info.st_uid, ::geteuid());
    return {};
}

// The name still leads to the file that was opened, or, for a new file, to nothing.
std::error_code stillTheOpenedFile(const State& state) {
    struct stat named {};
    // AT_SYMLINK_NOFOLLOW looks at the name itself, so a link put in its place fails the device
    // and inode match.
    if (::fstatat(state.folderFd, state.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        const bool gone = errno == ENOENT;
        return !state.exists && gone ? std::error_code() : replacedMeanwhile();
    }
    const bool same =
        state.exists && named.st_dev == state.info.st_dev && named.st_ino == state.info.st_ino;
    return same ? std::error_code() : replacedMeanwhile();
}

std::error_code readAtFd(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes) {
    char buffer[65536];
    while (length > 0) {
        // pread reads at an offset without moving the file position; EINTR retries the same chunk.
        const ssize_t count = ::pread(fd, buffer, std::min<std::uint64_t>(length, sizeof buffer),
                                      static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errnoCode(errno);
        }
        if (count == 0) {
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
        length -= static_cast<std::uint64_t>(count);
    }
    return {};
}

// The lock keeps other saves' leftover sweeps off a live temporary file. One of them may have
// removed the name between its creation and the lock; then the caller tries another name.
bool lockedUnderItsName(const State& state, const TempFile& temp) {
    // Waits until any sweep holding the file lets go. The lock's result is ignored, and the name
    // check below decides.
    static_cast<void>(::flock(temp.fd, LOCK_EX));
    struct stat opened {};
    struct stat named {};
    // The file counts only if the name in the folder still leads to the locked descriptor's device
    // and inode.
    return ::fstat(temp.fd, &opened) == 0 &&
           ::fstatat(state.folderFd, temp.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// O_EXCL refuses any name already taken, a planted link included.
TempFile createTempFile(const State& state) {
    const fs::path prefix = tempFileNamePrefix(state.path);
    // An existing file's mode is set once the content is in; until then the file stays private.
    const mode_t mode = state.exists ? 0600 : 0666;
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        temp.fd = ::openat(state.folderFd, temp.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temp.fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            temp.error = errnoCode(errno);
            return temp;
        }
        // A name that no longer leads to this file was swept meanwhile. Its descriptor is closed,
        // and the loop tries a new name, counting this as an attempt.
        if (lockedUnderItsName(state, temp)) {
            return temp;
        }
        ::close(temp.fd);
    }
    return {prefix, -1, errnoCode(EEXIST)};
}

// Owner and group first: changing them clears the set-id bits that the mode then restores.
// Failures leave what the system allows, as a plain write to a new file would.
void giveTargetsMode(int fd, const State& state) {
    if (!state.exists) {
        return;
    }
    // Setting the owner can fail without privilege; then only the group is tried, which an owner
    // may set to a group they belong to.
    const bool ownerKept = ::fchown(fd, state.info.st_uid, state.info.st_gid) == 0;
    const bool groupKept =
        ownerKept || ::fchown(fd, static_cast<uid_t>(-1), state.info.st_gid) == 0;
    static_cast<void>(groupKept);  // without it the file is the saver's, as a new file would be
    // The mask keeps the permission, set-id and sticky bits and leaves out the file type bits.
    static_cast<void>(::fchmod(fd, state.info.st_mode & 07777));
}

std::error_code syncFd(int fd) {
    return ::fsync(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return ::close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

// Replaces the name itself: whatever it leads to by then, nothing behind it is written.
std::error_code renameOver(const State& state, const fs::path& temp) {
    // Both names are resolved through the folder descriptor, so a folder path renamed meanwhile
    // cannot send the rename elsewhere.
    return ::renameat(state.folderFd, temp.c_str(), state.folderFd, state.name.c_str()) == 0
               ? std::error_code()
               : errnoCode(errno);
}

// Makes the rename itself survive a power cut. The new file is already in place, so a failure
// here changes nothing the caller could act on.
void syncFolder(const State& state) {
    // The result is ignored, for the reason given above.
    static_cast<void>(::fsync(state.folderFd));
}

void removeTemp(const State& state, const fs::path& temp) {
    static_cast<void>(::unlinkat(state.folderFd, temp.c_str(), 0));
}

std::error_code setSize(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? std::error_code() : errnoCode(errno);
}

// Claiming the space first makes a full disk fail before any byte changes. A file system that
// cannot claim space ahead is written all the same.
std::error_code reserveSpace(int fd, std::uint64_t size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) >= size) {
        return {};
    }
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
        static_cast<void>(setSize(fd, static_cast<std::uint64_t>(info.st_size)));
        return errnoCode(error);
    }
    return {};
}

// Only a plain file of the user's that no live save holds locked.
void removeIfLeftover(int folderFd, const char* name) {
    // Example: a file owned by another user, a folder, or a link with a matching name is skipped.
    struct stat named {};
    if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return;
    }
    // O_NONBLOCK keeps the open from waiting, and O_NOFOLLOW refuses a link swapped in after the
    // stat.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    // The non-blocking lock succeeds only if no live save holds the file. The name is checked
    // again after locking, so a file swapped in meanwhile is not unlinked.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
}

void removeLeftovers(const State& state) {
    // The listing gets its own descriptor, because closedir closes the one fdopendir takes, and
    // state.folderFd must stay open.
    const int listFd = ::openat(state.folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const folder = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (folder == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return;
    }
    const fs::path prefix = tempFileNamePrefix(state.path);
    while (const dirent* entry = ::readdir(folder)) {
        // readdir also returns . and .., but their length rules them out in isOwnTempName.
        if (isOwnTempName(entry->d_name, prefix)) {
            removeIfLeftover(state.folderFd, entry->d_name);
        }
    }
    ::closedir(folder);
}

int createTarget(const State& state, int& fd) {
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, took the name since open found it
    // missing.
    fd = ::openat(state.folderFd, state.name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
}

#endif

std::error_code syncFile(int fd, const ReplaceOptions& options) {
    // Reports the Sync step before flushing, so an onStep observer sees it even when the flush
    // fails.
    notify(options, SaveStep::Sync);
    return syncFd(fd);
}

// Complete and flushed to the disk before it may replace anything; the file's mode comes last,
// so nobody else can read the new content while it is written. Closing can report a write the
// system deferred, so its result counts too.
std::error_code fillTempFile(int fd, std::string_view bytes, const ReplaceOptions& options,
                             const State& state) {
    std::error_code error;
    notify(options, SaveStep::Write);
    // A write failure skips the mode and the flush, but the descriptor is still closed below.
    if (const int written = writeWith(options.writer, fd, bytes); written != 0) {
        error = errnoCode(written);
    }
    if (!error) {
        giveTargetsMode(fd, state);
        error = syncFile(fd, options);
    }
    // Close always runs; its error is kept only when nothing failed before it.
    if (const std::error_code closeError = closeFile(fd); !error) {
        error = closeError;
    }
    return error;
}

ReplaceFailure abandon(const State& state, const fs::path& temp, ReplaceStep step,
                       std::error_code error) {
    removeTemp(state, temp);
    // The reported path is the temporary file's, which has just been deleted, if the delete
    // succeeded.
    return {step, error, state.inFolder(temp)};
}

std::optional<ReplaceFailure> replaceWithTemp(const TempFile& temp, const State& state,
                                              std::string_view bytes,
                                              const ReplaceOptions& options) {
    if (const std::error_code error = fillTempFile(temp.fd, bytes, options, state)) {
        return abandon(state, temp.name, ReplaceStep::WriteTemp, error);
    }
    // A false from beforeReplace cancels the save with no error code and deletes the temporary
    // file.
    if (options.beforeReplace && !options.beforeReplace(state.inFolder(temp.name))) {
        return abandon(state, temp.name, ReplaceStep::BeforeReplace, {});
    }
    // Checked just before the rename. If the name now leads elsewhere, nothing is renamed, and the
    // failure names the target rather than the temporary file.
    if (const std::error_code error = stillTheOpenedFile(state)) {
        removeTemp(state, temp.name);
        return ReplaceFailure{ReplaceStep::Rename, error, state.path};
    }
    notify(options, SaveStep::Rename);
    // Up to here the old file is untouched; only the rename changes what the name leads to.
    if (const std::error_code error = renameOver(state, temp.name)) {
        return abandon(state, temp.name, ReplaceStep::Rename, error);
    }
    notify(options, SaveStep::SyncFolder);
    // Runs after the rename has succeeded, so its outcome cannot undo the save.
    syncFolder(state);
    return std::nullopt;
}

// The new content over the old from the first byte, then cut to its length.
std::error_code overwrite(int fd, std::string_view bytes, const ReplaceOptions& options) {
    // Claiming the space first means a full disk fails before any old byte is overwritten.
    if (const std::error_code error = reserveSpace(fd, bytes.size())) {
        return error;
    }
    notify(options, SaveStep::Write);
    if (const int written = writeWith(options.writer, fd, bytes); written != 0) {
        return errnoCode(written);
    }
    // Cuts the file when the new content is shorter. Example: 100 old bytes with 60 new ones leave
    // a 60-byte file.
    if (const std::error_code error = setSize(fd, bytes.size())) {
        return error;
    }
    return syncFile(fd, options);
}

std::error_code rewind(int fd) {
#ifdef _WIN32
    return _lseeki64(fd, 0, SEEK_SET) < 0 ? errnoCode(errno) : std::error_code();
#else
    return ::lseek(fd, 0, SEEK_SET) < 0 ? errnoCode(errno) : std::error_code();
#endif
}

std::optional<ReplaceFailure> writeInPlace(State& state, std::string_view bytes,
                                           const ReplaceOptions& options) {
    std::error_code error;
    // A file that did not exist at open has no descriptor and is created now; otherwise the name
    // is first checked against the opened file.
    if (state.fd < 0) {
        if (const int created = createTarget(state, state.fd); created != 0) {
            return ReplaceFailure{ReplaceStep::WriteInPlace, errnoCode(created), state.path};
        }
    } else {
        error = stillTheOpenedFile(state);
    }
    if (!error) {
        // Reads may have moved the file position, so it is reset before overwriting from the first
        // byte.
        error = rewind(state.fd);
    }
    if (!error) {
        error = overwrite(state.fd, bytes, options);
    }
    if (const std::error_code closeError = closeFile(state.fd); !error) {
        error = closeError;
    }
    // The descriptor is spent either way; -1 keeps the State destructor from closing it again.
    state.fd = -1;
    if (error) {
        return ReplaceFailure{ReplaceStep::WriteInPlace, error, state.path};
    }
    return std::nullopt;
}

}  // namespace

DataFile::State::~State() {
    closeFd(fd);
#ifndef _WIN32
    closeFd(folderFd);
#endif
}

#ifdef _WIN32

int writeAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Passes at most 1 MiB per call, because _write takes an unsigned int count; a short write
        // loops on the rest.
        const auto chunk = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 20));
        const int count = _write(fd, bytes.data(), chunk);
        if (count < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

#else

int writeAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        // EINTR retries the write; a short write loops on the rest.
        if (count < 0 && errno != EINTR) {
            return errno;
        }
        bytes.remove_prefix(count < 0 ? 0 : static_cast<std::size_t>(count));
    }
    return 0;
}

bool renameKeepsOwner(uid_t fileOwner, uid_t user) {
    // Root can hand the new file back to its owner through fchown; anyone else keeps ownership
    // only on a file of their own.
    return user == 0 || fileOwner == user;
}

bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user) {
    // Shared means both sticky and world-writable, as /tmp usually is.
    const bool shared = (folderMode & S_ISVTX) != 0 && (folderMode & S_IWOTH) != 0;
    return !shared || linkOwner == user || linkOwner == folderOwner;
}

#endif

std::error_code make_error_code(DataFileError error) {
    // One category object for the process, so codes made here all share the same category.
    static const DataFileErrorCategory category;
    return {static_cast<int>(error), category};
}

DataFile::DataFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
DataFile::~DataFile() = default;

DataFile DataFile::open(const fs::path& target, Mode mode) {
    auto state = std::make_unique<State>();
    state->mode = mode;
    if (const std::error_code error = openState(*state, target)) {
        // followLinks may have moved the path to a link's target before failing; that later path
        // is the one reported.
        const fs::path& file = state->path.empty() ? target : state->path;
        state->failure = ReplaceFailure{ReplaceStep::OpenTarget, error, file};
    }
    return DataFile(std::move(state));
}

const std::optional<ReplaceFailure>& DataFile::failure() const {
    return state_->failure;
}

bool DataFile::exists() const {
    return state_->exists;
}

std::uint64_t DataFile::size() const {
    return state_->size;
}

const fs::path& DataFile::path() const {
    return state_->path;
}

std::error_code DataFile::readAt(std::uint64_t offset, std::uint64_t length,
                                 std::string& bytes) const {
    if (state_->fd < 0) {
        // A missing file reads as empty with no error; an existing file without a descriptor, as
        // after replace, gives EBADF.
        return state_->exists ? errnoCode(EBADF) : std::error_code();
    }
    return readAtFd(state_->fd, offset, length, bytes);
}

std::error_code DataFile::readAll(std::string& bytes) const {
    // With UINT64_MAX as the length, the read stops only at the end of the file.
    return readAt(0, UINT64_MAX, bytes);
}

std::optional<ReplaceFailure> DataFile::replace(std::string_view bytes,
                                                const ReplaceOptions& options) {
    State& state = *state_;
    if (state.failure) {
        // An open failure is returned as it is, on every call.
        return state.failure;
    }
    if (state.mode != Mode::Update || state.saved) {
        // Read modes and a second replace are refused with EBADF.
        return ReplaceFailure{ReplaceStep::OpenTarget, errnoCode(EBADF), state.path};
    }
    // Marked before any step, so even a failed save cannot be retried on this object.
    state.saved = true;
    // The sweep runs before this save creates its own temporary file, so it cannot catch that
    // file.
    removeLeftovers(state);
    if (!state.inPlaceOnly) {
        const TempFile temp = createTempFile(state);
        // When no temporary file can be made, the save falls back to writing in place.
        if (!temp.error) {
            // The original's descriptor is closed here, because the new content goes to the
            // temporary file.
            closeFd(state.fd);
            return replaceWithTemp(temp, state, bytes, options);
        }
    }
    return writeInPlace(state, bytes, options);
}

fs::path tempFileNamePrefix(const fs::path& target) {
    // Example: for data.cfg the prefix starts with .data.cfg and ends in a fixed marker; the
    // leading dot hides the file from default listings on POSIX systems.
    fs::path prefix = ".";
    prefix += target.filename();
    prefix += ".pelorin-";
    return prefix;
}

std::optional<ReplaceFailure> replaceFileAtomically(const fs::path& target, std::string_view bytes,
                                                    const ReplaceOptions& options) {
    // A one-shot save: open, then replace, with no reads in between.
    return DataFile::open(target, DataFile::Mode::Update).replace(bytes, options);
}

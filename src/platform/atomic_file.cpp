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
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

std::error_code errnoCode(int error) {
    return {error, std::generic_category()};
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Names no other writer can guess, without any state kept between calls.
class NameSource {
  public:
    NameSource() : state_(seed()) {}

    fs::path::string_type next() {
        fs::path::string_type suffix;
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
            value ^= static_cast<std::uint64_t>(device()) << 32 | device();
        } catch (...) {
            // The clock alone still differs between calls; O_EXCL catches the rest.
        }
        return value;
    }

    // splitmix64
    std::uint64_t mix() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

bool isOwnTempName(const fs::path& name, const fs::path& prefix) {
    const fs::path::string_type& text = name.native();
    const fs::path::string_type& start = prefix.native();
    if (text.size() != start.size() + kSuffixLength || text.compare(0, start.size(), start) != 0) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start.size()), text.end(),
                       [](fs::path::value_type c) {
                           return static_cast<std::uint32_t>(c) < 0x80 &&
                                  kNameLetters.find(static_cast<char>(c)) != std::string_view::npos;
                       });
}

// The file a save is about, opened for writing when it exists, so that a file the user may not
// write is refused before anything is made.
struct Target {
    fs::path path;  // where the content lives: the end of any symbolic links
    int fd = -1;
    bool exists = false;
    bool inPlaceOnly = false;  // a rename would lose something a plain write keeps
    std::error_code error;
#ifndef _WIN32
    struct stat info {};
#endif
};

struct TempFile {
    fs::path path;
    int fd = -1;
    std::error_code error;
};

#ifdef _WIN32

// A symbolic link is followed once the file is open (GetFinalPathNameByHandleW).
fs::path resolveLinks(const fs::path& file) {
    return file;
}

fs::path finalPathOf(int fd, const fs::path& fallback) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return fallback;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(length + 1);
    }
    return fallback;
}

Target openTarget(const fs::path& file) {
    Target target;
    target.path = file;
    const errno_t error = _wsopen_s(&target.fd, file.c_str(), _O_BINARY | _O_NOINHERIT | _O_WRONLY,
                                    _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error == ENOENT) {
        target.fd = -1;
        return target;
    }
    if (error != 0) {
        target.fd = -1;
        target.error = errnoCode(error);
        return target;
    }
    target.exists = true;
    std::error_code ignored;
    if (fs::is_symlink(fs::symlink_status(file, ignored))) {
        target.path = finalPathOf(target.fd, file);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(target.fd)), &info)) {
        target.inPlaceOnly = info.nNumberOfLinks > 1;
    }
    return target;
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

TempFile createTempFile(const Target& target) {
    const fs::path prefix = folderOf(target.path) / tempFileNamePrefix(target.path);
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        const int error = createExclusive(temp.path, temp.fd);
        if (error != EEXIST) {
            temp.error = error == 0 ? std::error_code() : errnoCode(error);
            return temp;
        }
    }
    return {prefix, -1, errnoCode(EEXIST)};
}

// Windows has no mode bits beyond read-only, and a read-only file was refused already.
void giveTargetsMode(int, const Target&) {}

std::error_code syncFile(int fd) {
    return _commit(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return _close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code renameOver(const fs::path& from, const fs::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

void syncFolder(const fs::path&) {
    // MOVEFILE_WRITE_THROUGH has already flushed the rename.
}

std::error_code setSize(int fd, std::uint64_t size) {
    const errno_t error = _chsize_s(fd, static_cast<__int64>(size));
    return error == 0 ? std::error_code() : errnoCode(error);
}

// Growing the file first claims the space, so a full disk fails before any byte changes.
std::error_code reserveSpace(int fd, std::uint64_t size) {
    const __int64 oldSize = _filelengthi64(fd);
    if (oldSize < 0 || static_cast<std::uint64_t>(oldSize) >= size) {
        return {};
    }
    if (const std::error_code error = setSize(fd, size)) {
        static_cast<void>(setSize(fd, static_cast<std::uint64_t>(oldSize)));
        return error;
    }
    return {};
}

bool isRegularFile(int) {
    return true;
}

// A live save holds its temporary file open without sharing, so deleting it fails.
void removeIfLeftover(const fs::directory_entry& entry) {
    std::error_code error;
    if (entry.symlink_status(error).type() == fs::file_type::regular) {
        DeleteFileW(entry.path().c_str());
    }
}

int createTarget(const fs::path& path, int& fd) {
    return createExclusive(path, fd);
}

#else

fs::path resolveLinks(fs::path file) {
    constexpr int kMaxHops = 40;  // as the kernel allows
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error))) {
            return file;
        }
        const fs::path next = fs::read_symlink(file, error);
        if (error) {
            return file;
        }
        file = next.is_absolute() ? next : folderOf(file) / next;
    }
    return file;  // a loop: opening it with O_NOFOLLOW reports it
}

// Root can give the new file any owner; anyone else renaming would become its owner.
bool ownerWouldChange(const struct stat& info) {
    return ::geteuid() != 0 && info.st_uid != ::geteuid();
}

Target openTarget(const fs::path& file) {
    Target target;
    target.path = file;
    // O_NONBLOCK: a FIFO without a reader is refused at once instead of waiting.
    target.fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (target.fd < 0) {
        if (errno != ENOENT) {
            target.error = errnoCode(errno);
        }
        return target;
    }
    target.exists = true;
    ::fcntl(target.fd, F_SETFL, ::fcntl(target.fd, F_GETFL) & ~O_NONBLOCK);
    if (::fstat(target.fd, &target.info) != 0) {
        target.error = errnoCode(errno);
        ::close(target.fd);
        target.fd = -1;
        return target;
    }
    target.inPlaceOnly =
        !S_ISREG(target.info.st_mode) || target.info.st_nlink > 1 || ownerWouldChange(target.info);
    return target;
}

// The lock keeps other saves' leftover sweeps off a live temporary file. One of them may have
// removed the name between its creation and the lock; then the caller tries another name.
bool lockedUnderItsName(const TempFile& temp) {
    static_cast<void>(::flock(temp.fd, LOCK_EX));
    struct stat opened {};
    struct stat named {};
    return ::fstat(temp.fd, &opened) == 0 && ::lstat(temp.path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// O_EXCL refuses any name already taken, a planted link included.
TempFile createTempFile(const Target& target) {
    const fs::path prefix = folderOf(target.path) / tempFileNamePrefix(target.path);
    // An existing file's mode is set once the content is in; until then the file stays private.
    const mode_t mode = target.exists ? 0600 : 0666;
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        temp.fd =
            ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temp.fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            temp.error = errnoCode(errno);
            return temp;
        }
        if (lockedUnderItsName(temp)) {
            return temp;
        }
        ::close(temp.fd);
    }
    return {prefix, -1, errnoCode(EEXIST)};
}

// Owner and group first: changing them clears the set-id bits that the mode then restores.
// Failures leave what the system allows, as a plain write to a new file would.
void giveTargetsMode(int fd, const Target& target) {
    if (!target.exists) {
        return;
    }
    const bool ownerKept = ::fchown(fd, target.info.st_uid, target.info.st_gid) == 0;
    const bool groupKept =
        ownerKept || ::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid) == 0;
    static_cast<void>(groupKept);  // without it the file is the saver's, as a new file would be
    static_cast<void>(::fchmod(fd, target.info.st_mode & 07777));
}

std::error_code syncFile(int fd) {
    return ::fsync(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return ::close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code renameOver(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : errnoCode(errno);
}

// Makes the rename itself survive a power cut. The new file is already in place, so a failure
// here changes nothing the caller could act on.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        static_cast<void>(::close(fd));
    }
}

std::error_code setSize(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? std::error_code() : errnoCode(errno);
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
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
void removeIfLeftover(const fs::directory_entry& entry) {
    const fs::path& path = entry.path();
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

int createTarget(const fs::path& path, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
}

#endif

// A caller's writer, or the plain one where it gave none; 0 or the errno of the failure.
int writeWith(const FileWriter& writer, int fd, std::string_view bytes) {
    return writer ? writer(fd, bytes) : writeAllBytes(fd, bytes);
}

void removeLeftovers(const fs::path& file) {
    const fs::path prefix = tempFileNamePrefix(file);
    std::error_code error;
    for (fs::directory_iterator entry(folderOf(file), error), end; !error && entry != end;
         entry.increment(error)) {
        if (isOwnTempName(entry->path().filename(), prefix)) {
            removeIfLeftover(*entry);
        }
    }
}

// Flushed to the disk before it may replace anything. Closing can report a write the system
// deferred, so its result counts too.
std::error_code fillTempFile(int fd, std::string_view bytes, const FileWriter& writer,
                             const Target& target) {
    std::error_code error;
    if (const int written = writeWith(writer, fd, bytes); written != 0) {
        error = errnoCode(written);
    }
    if (!error) {
        giveTargetsMode(fd, target);
        error = syncFile(fd);
    }
    if (const std::error_code closeError = closeFile(fd); !error) {
        error = closeError;
    }
    return error;
}

ReplaceFailure abandon(const fs::path& temp, ReplaceStep step, std::error_code error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return {step, error, temp};
}

std::optional<ReplaceFailure> replaceWithTemp(const TempFile& temp, const Target& target,
                                              std::string_view bytes,
                                              const ReplaceOptions& options) {
    if (const std::error_code error = fillTempFile(temp.fd, bytes, options.writer, target)) {
        return abandon(temp.path, ReplaceStep::WriteTemp, error);
    }
    if (options.beforeReplace && !options.beforeReplace(temp.path)) {
        return abandon(temp.path, ReplaceStep::BeforeReplace, {});
    }
    if (const std::error_code error = renameOver(temp.path, target.path)) {
        return abandon(temp.path, ReplaceStep::Rename, error);
    }
    syncFolder(folderOf(target.path));
    return std::nullopt;
}

// The new content over the old from the first byte, then cut to its length.
std::error_code overwrite(int fd, std::string_view bytes, const FileWriter& writer) {
    const bool regular = isRegularFile(fd);
    if (regular) {
        if (const std::error_code error = reserveSpace(fd, bytes.size())) {
            return error;
        }
    }
    if (const int written = writeWith(writer, fd, bytes); written != 0) {
        return errnoCode(written);
    }
    if (!regular) {
        return {};
    }
    if (const std::error_code error = setSize(fd, bytes.size())) {
        return error;
    }
    return syncFile(fd);
}

std::optional<ReplaceFailure> writeInPlace(Target& target, std::string_view bytes,
                                           const FileWriter& writer) {
    if (target.fd < 0) {
        if (const int error = createTarget(target.path, target.fd); error != 0) {
            return ReplaceFailure{ReplaceStep::WriteInPlace, errnoCode(error), target.path};
        }
    }
    std::error_code error = overwrite(target.fd, bytes, writer);
    if (const std::error_code closeError = closeFile(target.fd); !error) {
        error = closeError;
    }
    target.fd = -1;
    if (error) {
        return ReplaceFailure{ReplaceStep::WriteInPlace, error, target.path};
    }
    return std::nullopt;
}

void closeTarget(Target& target) {
    if (target.fd >= 0) {
        static_cast<void>(closeFile(target.fd));
        target.fd = -1;
    }
}

}  // namespace

#ifdef _WIN32

int writeAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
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
        if (count < 0 && errno != EINTR) {
            return errno;
        }
        bytes.remove_prefix(count < 0 ? 0 : static_cast<std::size_t>(count));
    }
    return 0;
}

#endif

fs::path tempFileNamePrefix(const fs::path& target) {
    fs::path prefix = ".";
    prefix += target.filename();
    prefix += ".pelorin-";
    return prefix;
}

std::optional<ReplaceFailure> replaceFileAtomically(const fs::path& target, std::string_view bytes,
                                                    const ReplaceOptions& options) {
    Target file = openTarget(resolveLinks(target));
    if (file.error) {
        return ReplaceFailure{ReplaceStep::OpenTarget, file.error, file.path};
    }
    removeLeftovers(file.path);
    if (!file.inPlaceOnly) {
        const TempFile temp = createTempFile(file);
        if (!temp.error) {
            closeTarget(file);
            return replaceWithTemp(temp, file, bytes, options);
        }
    }
    return writeInPlace(file, bytes, options.writer);
}

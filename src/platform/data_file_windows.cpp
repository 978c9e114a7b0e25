// A data file's save on Windows: the C runtime's descriptors over the file's handle, a link
// followed once the file is open, and a temporary file opened without sharing while it is
// written.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/data_file_p.h"
#include "platform/windows_api.h"

namespace fs = std::filesystem;

namespace data_file_system {

namespace {

// A path whose attributes cannot be read at all, a missing one included, counts as lacking the
// attribute, so callers need no separate check for absence.
bool hasAttribute(const fs::path& path, DWORD attribute) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

// A symbolic link is followed once the file is open (GetFinalPathNameByHandleW).
fs::path finalPathOf(int fd, const fs::path& fallback) {
    // The buffer starts at MAX_PATH characters. When it is too small, the call returns the size it
    // needs, terminator included, and the second attempt uses exactly that size. For a
    // 300-character path, the first call returns 301, the buffer grows to 302, and the second call
    // returns 300, which is the length kept. A failed call, or a second one that is still too
    // small, leaves the unresolved path.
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

// _SH_DENYNO lets others keep reading and writing the data file while it is open. On failure fd is
// reset to -1, so a later closeFd on it does nothing.
errno_t openPath(const fs::path& path, int flags, int& fd) {
    const errno_t error = _wsopen_s(&fd, path.c_str(), _O_BINARY | _O_NOINHERIT | flags, _SH_DENYNO,
                                    _S_IREAD | _S_IWRITE);
    if (error != 0) {
        fd = -1;
    }
    return error;
}

// The volume serial and the 64-bit file index together name one file. If the second file cannot be
// asked, the answer is false, so stillTheOpenedFile then reports the name as replaced.
bool sameFile(const BY_HANDLE_FILE_INFORMATION& first, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION second{};
    return GetFileInformationByHandle(other, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// A FILETIME (100 ns steps since 1601) in nanoseconds since 1970.
std::int64_t nanosecondsSince1970(std::int64_t fileTime) {
    // A FILETIME equal to this constant gives 0. One more second (10,000,000 steps) gives
    // 1,000,000,000 ns.
    constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;
    return (fileTime - k1601To1970) * 100;
}

std::int64_t fileTimeOf(const FILETIME& time) {
    // The high half is widened before the shift, so it is not lost in 32 bits. High 1 and low 2
    // give 4294967298.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                     time.dwLowDateTime);
}

// _O_EXCL refuses any name already taken, a link included; _SH_DENYRW keeps another save's
// leftover sweep from deleting the file while it is being written.
int createExclusive(const fs::path& path, int& fd) {
    // The errno is returned as it stands, so createTempFile can tell EEXIST (try another name)
    // from a real failure.
    const errno_t error =
        _wsopen_s(&fd, path.c_str(), _O_BINARY | _O_NOINHERIT | _O_WRONLY | _O_CREAT | _O_EXCL,
                  _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        fd = -1;
    }
    return error;
}

}  // namespace

// Resetting to -1 makes a second call on the same descriptor a no-op.
void closeFd(int& fd) {
    if (fd >= 0) {
        _close(fd);
        fd = -1;
    }
}

// The file's identity is all the system part keeps, and it holds nothing open.
void closeSystemFile(State&) {}

// A file the user may write but not read is retried write-only in Update mode. An absent file gets
// its folder and name straight from target, since no link could be followed. Only an EACCES that
// remains after that retry is checked for the read-only attribute. For a link, the final path
// replaces target, so the temporary file and the rename land beside the real file. Several hard
// links force an in-place write.
std::error_code openState(State& state, const fs::path& target) {
    state.path = target;
    errno_t error = openPath(target, openFlags(state.mode), state.fd);
    if (error == EACCES && state.mode == DataFile::Mode::Update) {
        error = openPath(target, _O_WRONLY, state.fd);
    }
    if (error == ENOENT && state.mode != DataFile::Mode::ReadOrCreate) {
        state.folder = folderOf(target);
        state.name = target.filename();
        return {};
    }
    if (error == EACCES && hasAttribute(target, FILE_ATTRIBUTE_READONLY)) {
        return make_error_code(DataFileError::ReadOnly);
    }
    if (error != 0) {
        return errnoCode(error);
    }
    state.exists = true;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(state.fd));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        closeFd(state.fd);
        return make_error_code(DataFileError::NotARegularFile);
    }
    // MinGW's library sees no link (its lstat is stat); the attribute tells.
    if (hasAttribute(target, FILE_ATTRIBUTE_REPARSE_POINT)) {
        state.path = finalPathOf(state.fd, target);
    }
    state.folder = folderOf(state.path);
    state.name = state.path.filename();
    BY_HANDLE_FILE_INFORMATION& info = state.system.identity;
    if (GetFileInformationByHandle(handle, &info)) {
        state.inPlaceOnly = info.nNumberOfLinks > 1;
        state.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    }
    FILE_BASIC_INFO times{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
        state.system.changed = times.ChangeTime.QuadPart;
    }
    return {};
}

// The name still leads to the file that was opened, or, for a new file, to nothing.
std::error_code stillTheOpenedFile(const State& state) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link planted under the name as itself rather than
    // following it, so its identity differs from the opened file's. Full sharing and
    // attribute-only access keep this check from disturbing other openers.
    const HANDLE named =
        CreateFileW(state.path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return !state.exists && gone ? std::error_code() : replacedMeanwhile();
    }
    const bool same = state.exists && sameFile(state.system.identity, named);
    CloseHandle(named);
    return same ? std::error_code() : replacedMeanwhile();
}

// Unlike pread on POSIX, this seeks first, so it moves the descriptor's position. Chunks are
// capped at 64 KiB so each fits _read's unsigned count: a length of 100000 reads 65536, then
// 34464.
std::error_code readAtFd(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes) {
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

// The size is the one taken at open. timesKept stays at its default of true.
FileStamp stampOf(const State& state) {
    const BY_HANDLE_FILE_INFORMATION& info = state.system.identity;
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow, state.size,
            nanosecondsSince1970(fileTimeOf(info.ftLastWriteTime)),
            nanosecondsSince1970(state.system.changed)};
}

// Only EEXIST leads to another name. Success or any other error returns at once. If all
// kNameAttempts names are taken, the result is the bare prefix with EEXIST.
TempFile createTempFile(const State& state) {
    const fs::path prefix = tempFileNamePrefix(state.path);
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        const int error = createExclusive(state.inFolder(temp.name), temp.fd);
        if (error != EEXIST) {
            temp.error = error == 0 ? std::error_code() : errnoCode(error);
            return temp;
        }
    }
    return {prefix, -1, errnoCode(EEXIST)};
}

// Windows has no mode bits beyond read-only, and a read-only file was refused already.
void giveTargetsMode(int, const State&) {}

// _commit flushes the file's buffers to the disk, as fsync does on POSIX.
std::error_code syncFd(int fd) {
    return _commit(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return _close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

// The error is a Windows system code in system_category, not an errno like the other steps report.
std::error_code renameOver(const State& state, const fs::path& temp) {
    if (MoveFileExW(state.inFolder(temp).c_str(), state.path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return {static_cast<int>(GetLastError()), std::system_category()};
}

void syncFolder(const State&) {
    // MOVEFILE_WRITE_THROUGH has already flushed the rename.
}

// A failed delete is ignored; a later leftover sweep may still remove the file.
void removeTemp(const State& state, const fs::path& temp) {
    DeleteFileW(state.inFolder(temp).c_str());
}

// _chsize_s reports an errno value directly, which is wrapped as the other errno failures are.
std::error_code setSize(int fd, std::uint64_t size) {
    const errno_t error = _chsize_s(fd, static_cast<__int64>(size));
    return error == 0 ? std::error_code() : errnoCode(error);
}

// Growing the file first claims the space, so a full disk fails before any byte changes.
std::error_code reserveSpace(int fd, std::uint64_t size) {
    // If the length cannot be read, or the file is already at least size long, nothing is claimed.
    // Growing from 10 to 4096 bytes on a full disk fails and shrinks the file back to 10.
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

// A live save holds its temporary file open without sharing, so deleting it fails.
void removeLeftovers(const State& state) {
    // Iteration stops at the first listing error. symlink_status keeps a link with a matching name
    // from ever being deleted.
    const fs::path prefix = tempFileNamePrefix(state.path);
    std::error_code error;
    for (fs::directory_iterator entry(state.folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (isOwnTempName(entry->path().filename(), prefix) &&
            entry->symlink_status(ignored).type() == fs::file_type::regular) {
            DeleteFileW(entry->path().c_str());
        }
    }
}

// _O_EXCL makes the in-place write fail if something appeared under the name since the open found
// it absent.
int createTarget(const State& state, int& fd) {
    return createExclusive(state.path, fd);
}

std::error_code rewind(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) < 0 ? errnoCode(errno) : std::error_code();
}

}  // namespace data_file_system

// Each call writes at most 1 MiB, so the count fits _write's unsigned parameter: 3 MiB takes three
// calls. A short write just continues with the rest.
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

// A data file's save on POSIX systems: everything is reached through the folder's descriptor,
// links are walked one by one under the kernel's protected_symlinks rule, and a temporary file is
// held by an flock() while it is written.
#include "platform/data_file_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/data_file_p.h"

namespace fs = std::filesystem;

namespace data_file_system {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::optional<fs::path> readLinkAt(int folderFd, const fs::path& name) {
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
    closeFd(state.system.folderFd);
    state.system.folderFd = ::open(state.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return state.system.folderFd < 0 ? errnoCode(errno) : std::error_code();
}

// Walks the links one by one, each checked against the folder it lies in. What is not a link,
// or a chain too long, is left for the open to take or refuse.
std::error_code followLinks(State& state, fs::path file) {
    for (int hop = 0;; ++hop) {
        if (const std::error_code error = enterFolder(state, file)) {
            return error;
        }
        struct stat link {};
        if (hop == kMaxLinkHops ||
            ::fstatat(state.system.folderFd, state.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            return {};
        }
        struct stat folder {};
        if (::fstat(state.system.folderFd, &folder) != 0) {
            return errnoCode(errno);
        }
        if (!mayFollowLink(link.st_uid, folder.st_uid, folder.st_mode, ::geteuid())) {
            return errnoCode(EACCES);
        }
        const std::optional<fs::path> next = readLinkAt(state.system.folderFd, state.name);
        if (!next) {
            return {};
        }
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
    return ::openat(state.system.folderFd, state.name.c_str(),
                    flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The lock keeps other saves' leftover sweeps off a live temporary file. One of them may have
// removed the name between its creation and the lock; then the caller tries another name.
bool lockedUnderItsName(const State& state, const TempFile& temp) {
    static_cast<void>(::flock(temp.fd, LOCK_EX));
    struct stat opened {};
    struct stat named {};
    return ::fstat(temp.fd, &opened) == 0 &&
           ::fstatat(state.system.folderFd, temp.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Only a plain file of the user's that no live save holds locked.
void removeIfLeftover(int folderFd, const char* name) {
    struct stat named {};
    if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return;
    }
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
}

// Asked of the open file, so a mount made since the open cannot answer for it.
bool timesKeptFor(int fd) {
#ifdef __linux__
    struct statfs system {};
    return ::fstatfs(fd, &system) == 0 &&
           fileSystemKeepsTimes(static_cast<std::uint32_t>(system.f_type));
#else
    static_cast<void>(fd);
    return true;
#endif
}

}  // namespace

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void closeSystemFile(State& state) {
    closeFd(state.system.folderFd);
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
        const bool absent = errno == ENOENT && state.mode != DataFile::Mode::ReadOrCreate;
        return absent ? std::error_code() : errnoCode(errno);
    }
    state.exists = true;
    if (::fstat(state.fd, &state.system.info) != 0) {
        const std::error_code error = errnoCode(errno);
        closeFd(state.fd);
        return error;
    }
    if (!S_ISREG(state.system.info.st_mode)) {
        closeFd(state.fd);
        return make_error_code(DataFileError::NotARegularFile);
    }
    ::fcntl(state.fd, F_SETFL, ::fcntl(state.fd, F_GETFL) & ~O_NONBLOCK);
    state.size = static_cast<std::uint64_t>(state.system.info.st_size);
    state.inPlaceOnly =
        state.system.info.st_nlink > 1 || !renameKeepsOwner(state.system.info.st_uid, ::geteuid());
    return {};
}

// The name still leads to the file that was opened, or, for a new file, to nothing.
std::error_code stillTheOpenedFile(const State& state) {
    struct stat named {};
    if (::fstatat(state.system.folderFd, state.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        const bool gone = errno == ENOENT;
        return !state.exists && gone ? std::error_code() : replacedMeanwhile();
    }
    const bool same = state.exists && named.st_dev == state.system.info.st_dev &&
                      named.st_ino == state.system.info.st_ino;
    return same ? std::error_code() : replacedMeanwhile();
}

std::error_code readAtFd(int fd, std::uint64_t offset, std::uint64_t length, std::string& bytes) {
    char buffer[65536];
    while (length > 0) {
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

FileStamp stampOf(const State& state) {
    const struct stat& info = state.system.info;
    return {static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim),
            timesKeptFor(state.fd)};
}

// O_EXCL refuses any name already taken, a planted link included.
TempFile createTempFile(const State& state) {
    const fs::path prefix = tempFileNamePrefix(state.path);
    // An existing file's mode is set once the content is in; until then the file stays private.
    const mode_t mode = state.exists ? 0600 : 0666;
    NameSource names;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempFile temp{fs::path(prefix.native() + names.next()), -1, {}};
        temp.fd = ::openat(state.system.folderFd, temp.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temp.fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            temp.error = errnoCode(errno);
            return temp;
        }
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
    const bool ownerKept = ::fchown(fd, state.system.info.st_uid, state.system.info.st_gid) == 0;
    const bool groupKept =
        ownerKept || ::fchown(fd, static_cast<uid_t>(-1), state.system.info.st_gid) == 0;
    static_cast<void>(groupKept);  // without it the file is the saver's, as a new file would be
    static_cast<void>(::fchmod(fd, state.system.info.st_mode & 07777));
}

std::error_code syncFd(int fd) {
    return ::fsync(fd) == 0 ? std::error_code() : errnoCode(errno);
}

std::error_code closeFile(int fd) {
    return ::close(fd) == 0 ? std::error_code() : errnoCode(errno);
}

// Replaces the name itself: whatever it leads to by then, nothing behind it is written.
std::error_code renameOver(const State& state, const fs::path& temp) {
    return ::renameat(state.system.folderFd, temp.c_str(), state.system.folderFd,
                      state.name.c_str()) == 0
               ? std::error_code()
               : errnoCode(errno);
}

// Makes the rename itself survive a power cut. The new file is already in place, so a failure
// here changes nothing the caller could act on.
void syncFolder(const State& state) {
    static_cast<void>(::fsync(state.system.folderFd));
}

void removeTemp(const State& state, const fs::path& temp) {
    static_cast<void>(::unlinkat(state.system.folderFd, temp.c_str(), 0));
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

void removeLeftovers(const State& state) {
    const int listFd = ::openat(state.system.folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const folder = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (folder == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return;
    }
    const fs::path prefix = tempFileNamePrefix(state.path);
    while (const dirent* entry = ::readdir(folder)) {
        if (isOwnTempName(entry->d_name, prefix)) {
            removeIfLeftover(state.system.folderFd, entry->d_name);
        }
    }
    ::closedir(folder);
}

int createTarget(const State& state, int& fd) {
    fd = ::openat(state.system.folderFd, state.name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
}

std::error_code rewind(int fd) {
    return ::lseek(fd, 0, SEEK_SET) < 0 ? errnoCode(errno) : std::error_code();
}

}  // namespace data_file_system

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

bool renameKeepsOwner(uid_t fileOwner, uid_t user) {
    return user == 0 || fileOwner == user;
}

bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user) {
    const bool shared = (folderMode & S_ISVTX) != 0 && (folderMode & S_IWOTH) != 0;
    return !shared || linkOwner == user || linkOwner == folderOwner;
}

bool fileSystemKeepsTimes(std::uint32_t type) {
    // ext2-4, XFS, Btrfs, tmpfs, ramfs, F2FS, FAT (in its two-second steps), exFAT, overlayfs,
    // ZFS, JFS, ReiserFS, NILFS, the kernel's NTFS, bcachefs, eCryptfs.
    constexpr std::array<std::uint32_t, 16> kKeeping = {
        0xEF53, 0x58465342, 0x9123683E, 0x01021994, 0x858458F6, 0xF2F52010,
        0x4D44, 0x2011BAB0, 0x794C7630, 0x2FC12FC1, 0x3153464A, 0x52654973,
        0x3434, 0x7366746E, 0xCA451A4E, 0xF15F};
    return std::find(kKeeping.begin(), kKeeping.end(), type) != kKeeping.end();
}

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::error_code errnoCode(int error) {
    return {error, std::generic_category()};
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

fs::path fixedTempName(const fs::path& target) {
    fs::path temp = target;
    temp += ".tmp";
    return temp;
}

// A new file beside the target, so the rename stays on one file system.
struct TempFile {
    fs::path path;
    int fd = -1;
    std::error_code error;
};

#ifdef _WIN32

constexpr int kTempFlags = _O_BINARY | _O_NOINHERIT | _O_WRONLY | _O_CREAT;

TempFile openTempFile(const fs::path& path, int flags) {
    TempFile temp{path, -1, {}};
    const errno_t error =
        _wsopen_s(&temp.fd, path.c_str(), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        temp.fd = -1;
        temp.error = errnoCode(error);
    }
    return temp;
}

TempFile createTempFile(const fs::path& target, TempFileName name) {
    if (name == TempFileName::Fixed) {
        return openTempFile(fixedTempName(target), kTempFlags | _O_TRUNC);
    }
    std::wstring pattern =
        (folderOf(target) / (L"." + target.filename().wstring() + L".XXXXXX")).wstring();
    if (const errno_t error = _wmktemp_s(pattern.data(), pattern.size() + 1); error != 0) {
        return {fs::path(pattern), -1, errnoCode(error)};
    }
    // The name was only free a moment ago; _O_EXCL refuses one taken since.
    return openTempFile(fs::path(pattern), kTempFlags | _O_EXCL);
}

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

#else

TempFile createTempFile(const fs::path& target, TempFileName name) {
    TempFile temp;
    if (name == TempFileName::Fixed) {
        temp.path = fixedTempName(target);
        temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        std::string pattern =
            (folderOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
        temp.fd = ::mkstemp(pattern.data());
        temp.path = pattern;
    }
    if (temp.fd < 0) {
        temp.error = errnoCode(errno);
    }
    return temp;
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

#endif

// Flushed to the disk before it may replace anything. Closing can report a write the system
// deferred, so its result counts too.
std::error_code fillTempFile(int fd, std::string_view bytes, const FileWriter& writer) {
    std::error_code error;
    if (const int written = writer ? writer(fd, bytes) : writeAllBytes(fd, bytes); written != 0) {
        error = errnoCode(written);
    }
    if (!error) {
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

std::optional<ReplaceFailure> replaceFileAtomically(const fs::path& target, std::string_view bytes,
                                                    const ReplaceOptions& options) {
    const TempFile temp = createTempFile(target, options.tempName);
    if (temp.error) {
        // Whatever holds that name is not ours to remove.
        return ReplaceFailure{ReplaceStep::WriteTemp, temp.error, temp.path};
    }
    if (const std::error_code error = fillTempFile(temp.fd, bytes, options.writer)) {
        return abandon(temp.path, ReplaceStep::WriteTemp, error);
    }
    if (options.beforeReplace && !options.beforeReplace(temp.path)) {
        return abandon(temp.path, ReplaceStep::BeforeReplace, {});
    }
    if (const std::error_code error = renameOver(temp.path, target)) {
        return abandon(temp.path, ReplaceStep::Rename, error);
    }
    syncFolder(folderOf(target));
    return std::nullopt;
}

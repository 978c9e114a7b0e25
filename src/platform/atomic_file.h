// Replacing a file so that it is always either the old or the new one, whole, while keeping what
// writing it in place would keep.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

// Writes all of bytes to the open file fd; returns 0 or the errno of the failure.
using FileWriter = std::function<int(int fd, std::string_view bytes)>;

int writeAllBytes(int fd, std::string_view bytes);

// Runs once the new content is complete and flushed in tempFile, just before it replaces the
// target; returning false abandons the replace as a crash at that moment would. A file written in
// place has no temporary file, so this does not run for it.
using BeforeReplaceHook = std::function<bool(const std::filesystem::path& tempFile)>;

struct ReplaceOptions {
    FileWriter writer = writeAllBytes;  // lets tests fail a write half-way
    BeforeReplaceHook beforeReplace;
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

// Saves bytes as target. A symbolic link is followed to the file it ends at; a file that exists
// must be writable, else nothing is done. The bytes go to a temporary file created exclusively
// under a new name beside that file, are flushed to the disk, get the old file's mode (and owner
// and group where allowed) and are renamed over it, so a crash leaves the old or the new file,
// whole. The file is written in place instead where no temporary file can be made beside it, where
// it has several hard links, and where a rename could not keep its owner. Temporary files that
// earlier saves of the same file left behind (killed before their rename) are removed first.
// Only failures of the in-place write can leave the file changed; every other failure leaves it
// as it was, and a temporary file this call made is gone again. The folder must exist.
std::optional<ReplaceFailure> replaceFileAtomically(const std::filesystem::path& target,
                                                    std::string_view bytes,
                                                    const ReplaceOptions& options = {});

// This program's temporary files for target are named by this prefix and six letters or digits,
// beside the file target ends at. Only plain files of that name belonging to the user count as
// leftovers; nothing else is ever removed.
std::filesystem::path tempFileNamePrefix(const std::filesystem::path& target);

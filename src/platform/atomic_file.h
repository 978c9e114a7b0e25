// Replacing a file so that it is always either the old or the new one, whole.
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
// target; returning false abandons the replace as a crash at that moment would.
using BeforeReplaceHook = std::function<bool(const std::filesystem::path& tempFile)>;

enum class TempFileName {
    Unique,  // a new hidden name for every replace, so two writers never share one
    Fixed,   // the target's name + ".tmp", so a file left by a crash is reused, not piled up
};

struct ReplaceOptions {
    TempFileName tempName = TempFileName::Unique;
    FileWriter writer = writeAllBytes;  // lets tests fail a write half-way
    BeforeReplaceHook beforeReplace;
};

enum class ReplaceStep { WriteTemp, BeforeReplace, Rename };

struct ReplaceFailure {
    ReplaceStep step;
    std::error_code error;  // empty when beforeReplace abandoned the replace
    std::filesystem::path tempFile;
};

// Writes bytes to a temp file in target's folder, flushes it to the disk and renames it over
// target. On failure the temp file, if this call made it, is gone and target is untouched.
// The folder must exist.
std::optional<ReplaceFailure> replaceFileAtomically(const std::filesystem::path& target,
                                                    std::string_view bytes,
                                                    const ReplaceOptions& options = {});

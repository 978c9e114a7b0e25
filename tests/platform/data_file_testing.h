// What the data file tests share: a save as the program's callers make one, and how it went.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_file.h"

namespace data_file_testing {

namespace fs = std::filesystem;

// Opened for a change and saved at once, as a caller that need not read the file does.
inline std::optional<ReplaceFailure> save(const fs::path& target, std::string_view bytes,
                                          const ReplaceOptions& options = {}) {
    return DataFile::open(target, DataFile::Mode::Update).replace(bytes, options);
}

inline std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How a save went, readably.
inline std::string describe(const std::optional<ReplaceFailure>& failure) {
    if (!failure) {
        return "saved";
    }
    return "step " + std::to_string(static_cast<int>(failure->step)) + ": " +
           failure->error.message() + " (" + failure->file.filename().string() + ")";
}

inline std::string leftoverName(const fs::path& target, const std::string& suffix) {
    return tempFileNamePrefix(target).string() + suffix;
}

}  // namespace data_file_testing

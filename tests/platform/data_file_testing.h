// What the data file tests share: a save as the program's callers make one, how it went, and the
// table of the save's guarantees, whose rows each system's tests add.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/data_file.h"
#include "support/temp_dir.h"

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

inline const char* stepName(ReplaceStep step) {
    switch (step) {
        case ReplaceStep::OpenTarget:
            return "OpenTarget";
        case ReplaceStep::WriteTemp:
            return "WriteTemp";
        case ReplaceStep::BeforeReplace:
            return "BeforeReplace";
        case ReplaceStep::Rename:
            return "Rename";
        case ReplaceStep::WriteInPlace:
            return "WriteInPlace";
    }
    return "?";
}

// A failed save as describe() tells it: the step, the reason and the file it is about.
inline std::string failedAt(ReplaceStep step, const std::error_code& reason,
                            const std::string& file) {
    return std::string("failed at ") + stepName(step) + ": " + reason.message() + " (" + file + ")";
}

// How a save went, readably, and as text, so a save made in a child process can tell it too. The
// file is named from folder when one is given, else by its name alone.
inline std::string describe(const std::optional<ReplaceFailure>& failure,
                            const fs::path& folder = {}) {
    if (!failure) {
        return "saved";
    }
    const fs::path file = folder.empty()
                              ? failure->file.filename()
                              : failure->file.lexically_normal().lexically_relative(folder);
    return failedAt(failure->step, failure->error, file.generic_string());
}

inline std::string leftoverName(const fs::path& target, const std::string& suffix) {
    return tempFileNamePrefix(target).string() + suffix;
}

// ---- The save's guarantees: one table, its rows given by each system's tests ----------------

inline constexpr std::string_view kNewContent = "new content";

// One save of kNewContent in a folder of its own: what a row sets up, and how the save is made.
struct SaveScene {
    using Save = std::function<std::string()>;

    TempDir dir;
    fs::path target = dir / "data";   // the name the save is given
    std::function<void()> afterOpen;  // where a caller reads the file, before it saves
    ReplaceOptions options;
    // Makes the save and hands back describe()'s text: as another user, in a child process, under
    // a limit. None: the test process makes it.
    std::function<std::string(const Save& save)> saver;
    std::string skipped;  // why this machine cannot show the row
};

struct Guarantee {
    std::string label;
    std::function<void(SaveScene& scene)> arrange;
    std::string outcome;                                // describe()'s text
    std::function<void(const SaveScene& scene)> holds;  // afterwards
};

inline void PrintTo(const Guarantee& row, std::ostream* out) {
    *out << row.label;
}

inline std::string guaranteeLabel(const ::testing::TestParamInfo<Guarantee>& test) {
    return test.param.label;
}

// data_file_test.cpp runs each row; every system's rows are there, each system's own in
// data_file_posix_test.cpp and data_file_windows_test.cpp.
class DataFileGuaranteeTest : public ::testing::TestWithParam<Guarantee> {};

}  // namespace data_file_testing

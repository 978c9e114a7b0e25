// What the results file tests share: old records, the new one, and how they are looked at.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "exam/results_file.h"
#include "support/temp_dir.h"

namespace results_file_testing {

namespace fs = std::filesystem;

inline constexpr std::size_t kRecord = 40;

inline std::string padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

// Record k of a file written before the test; any well-formed content will do.
inline std::string oldRecord(int k) {
    return padded("Old pupil " + std::to_string(k), 20) + padded("7.5", 5) +
           padded(std::to_string(k), 3) + padded("0" + std::to_string(k % 10) + ".01.2023", 12);
}

// Records first..last of the old file, counted from 1.
inline std::string oldRecords(int first, int last) {
    std::string bytes;
    for (int k = first; k <= last; ++k) {
        bytes += oldRecord(k);
    }
    return bytes;
}

inline std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

inline ResultsFileSeams beforeReplace(BeforeReplaceHook hook) {
    ResultsFileSeams seams;
    seams.save.beforeReplace = std::move(hook);
    return seams;
}

inline std::string reasonText(std::errc reason) {
    return std::make_error_code(reason).message();
}

// The record AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", ...) writes.
inline const std::string kNew =
    padded("Pupil", 20) + padded("5", 5) + padded("5", 3) + padded("11.12.2023", 12);

// A file, folder or link that merely has the name an older build gave its temporary file belongs
// to the user and stays as it is.
struct PlantedCase {
    std::string label;
    void (*plant)(TempDir& dir);
    void (*check)(TempDir& dir);
};

inline void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.label;
}

class PlantedNameTest : public testing::TestWithParam<PlantedCase> {};

}  // namespace results_file_testing

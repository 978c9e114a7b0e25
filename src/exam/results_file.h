// The results file: the last ten exam results as 40-byte records of code-page text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_file.h"

class CodePage;

// The program keeps it in its working folder under this name.
inline constexpr std::string_view kResultsFileName = "tkLib.dll";

// One record as stored: code-page text, one byte per character, left-aligned and filled up
// with blanks, no terminator.
struct ExamResultRecord {
    std::array<char, 20> NameText;
    std::array<char, 5> MarkText;
    std::array<char, 3> LevelText;
    std::array<char, 12> DateText;
};
static_assert(sizeof(ExamResultRecord) == 40, "the record is stored as it lies in memory");

inline constexpr std::size_t kExamResultRecordSize = sizeof(ExamResultRecord);

// Each text converted to the code page, then cut to its field or filled up with blanks.
ExamResultRecord makeExamResultRecord(std::string_view name, std::string_view mark,
                                      std::int16_t level, std::string_view date,
                                      const CodePage& codePage);

// One result read back: UTF-8 text without blanks at either end.
struct ExamResultText {
    std::string NameText;
    std::string MarkText;
    std::string LevelText;
    std::string DateText;

    friend bool operator==(const ExamResultText&, const ExamResultText&) = default;
};

// error is empty on success; otherwise it names the file and the system's reason.
struct ResultsFileStatus {
    std::string error;

    bool ok() const { return error.empty(); }
};

struct ResultsFileContents {
    std::vector<ExamResultText> records;  // oldest first; empty when error is set
    std::string error;

    bool ok() const { return error.empty(); }
};

// Adds the result by the keep-last-ten rule. The file is opened once, read and saved through
// DataFile: it is always either the old or the new one, whole, keeps its links, mode and owner,
// and nothing else is written should another file take its name meanwhile. name, mark and date
// are UTF-8.
// Lets tests act where a crash or another program could.
struct ResultsFileSeams {
    std::function<void()> afterRead;  // the old content is read, nothing is saved yet
    ReplaceOptions save;
};

ResultsFileStatus AppendExamResult(const std::filesystem::path& file, std::string_view name,
                                   std::string_view mark, std::int16_t level, std::string_view date,
                                   const CodePage& codePage, const ResultsFileSeams& seams = {});

// The results screen's rows.
inline constexpr std::size_t kShownResults = 10;
inline constexpr std::size_t kAllResults = SIZE_MAX;

// The first atMost records in file order, read from the file's start and no further, so a huge
// file costs no more than a short one; an absent file is created empty. The file holds its
// length divided by 40, rounded half to even, records; a last record the file holds only in
// part reads as if filled up with blanks. Anything but a regular file is refused at once.
ResultsFileContents ReadExamResults(const std::filesystem::path& file, const CodePage& codePage,
                                    std::size_t atMost = kShownResults);

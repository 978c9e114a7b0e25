/*
 * Keeps the exam results as fixed 40-byte records and reads them back as trimmed UTF-8 text.
 * AppendExamResult converts name, mark and date to the code page, fits each into its field, opens
 * the file once in Update mode, reads it whole, applies the keep-last-ten rule and saves through
 * DataFile::replace. ReadExamResults opens in ReadOrCreate mode, reads only the records it returns
 * and decodes each field. Failures come back as message text rather than as a std::exception;
 * replaceWith names the step that failed.
 */
#include "exam/results_file.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "platform/code_page.h"
#include "platform/data_file.h"
#include "platform/number_text.h"

namespace fs = std::filesystem;

namespace {

// 40 bytes, as the static_assert on ExamResultRecord requires.
constexpr std::size_t kRecordSize = kExamResultRecordSize;
constexpr std::size_t kKeptRecords = 10;
constexpr char kBlank = ' ';

// ---- Record bytes ----------------------------------------------------------------------------

template <std::size_t Width>
void fitField(std::array<char, Width>& field, std::string_view bytes) {
    // Blanking first leaves a short value padded; a longer one is cut at Width, so a 25-byte name
    // keeps its first 20 bytes.
    field.fill(kBlank);
    std::copy_n(bytes.begin(), std::min(bytes.size(), Width), field.begin());
}

template <std::size_t Width>
std::string_view fieldBytes(const std::array<char, Width>& field) {
    return std::string_view(field.data(), Width);
}

std::string recordBytes(const ExamResultRecord& record) {
    std::string bytes;
    bytes.reserve(kRecordSize);
    // The fields go in declaration order, 20 + 5 + 3 + 12 = 40 bytes, the same order
    // recordFromBytes takes them back.
    bytes += fieldBytes(record.NameText);
    bytes += fieldBytes(record.MarkText);
    bytes += fieldBytes(record.LevelText);
    bytes += fieldBytes(record.DateText);
    return bytes;
}

// Bytes beyond the end of a short record count as blanks.
ExamResultRecord recordFromBytes(std::string_view bytes) {
    // Example: a 30-byte tail gets 10 blanks, so Name, Mark and Level are whole and Date holds 2
    // bytes plus blanks.
    std::string whole(bytes.substr(0, kRecordSize));
    whole.resize(kRecordSize, kBlank);
    std::string_view rest = whole;
    ExamResultRecord record;
    // Each call copies the next field.size() bytes into the field and moves past them.
    const auto take = [&rest](auto& field) {
        fitField(field, rest.substr(0, field.size()));
        rest.remove_prefix(field.size());
    };
    take(record.NameText);
    take(record.MarkText);
    take(record.LevelText);
    take(record.DateText);
    return record;
}

std::string trimmedText(std::string_view bytes, const CodePage& codePage) {
    const std::size_t first = bytes.find_first_not_of(kBlank);
    // An all-blank field gives an empty string without touching the code page; blanks inside a
    // value are kept.
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = bytes.find_last_not_of(kBlank);
    return codePage.toUtf8(bytes.substr(first, last - first + 1));
}

ExamResultText recordText(const ExamResultRecord& record, const CodePage& codePage) {
    return {trimmedText(fieldBytes(record.NameText), codePage),
            trimmedText(fieldBytes(record.MarkText), codePage),
            trimmedText(fieldBytes(record.LevelText), codePage),
            trimmedText(fieldBytes(record.DateText), codePage)};
}

// ---- Keep-last-ten rule -----------------------------------------------------------------------

std::size_t recordCount(std::size_t length) {
    // Half to even: 60 bytes (1.5) count as 2 records, 100 bytes (2.5) as 2, 20 bytes (0.5) as 0.
    return static_cast<std::size_t>(
        roundHalfEven(static_cast<double>(length) / static_cast<double>(kRecordSize)));
}

// The file as the rule leaves it. From ten records on, records 2..10 move up one place, the new
// one becomes record 10 and anything past record 10 stays where it is. Below that, the new record
// goes to the rounded record count + 1; a gap between the old end and that place is filled with
// blanks, so the short record before it reads the same as it did.
std::string appendedFileBytes(std::string bytes, std::string_view record) {
    const std::size_t tenRecords = kKeptRecords * kRecordSize;
    if (bytes.size() >= tenRecords) {
        // Dropping the first record shifts records 2..10 to bytes 0..359; inserting at 360 puts
        // the new one before any older bytes beyond record 10. A 450-byte file stays 450 bytes.
        bytes.erase(0, kRecordSize);
        bytes.insert(tenRecords - kRecordSize, record);
        return bytes;
    }
    // Example: 60 bytes count as 2 records, so the record goes to offset 80, bytes 60..79 become
    // blanks and the file is 120 bytes. With 100 bytes the offset is also 80 and the record
    // overwrites the last 20.
    const std::size_t offset = recordCount(bytes.size()) * kRecordSize;
    bytes.resize(std::max(bytes.size(), offset + kRecordSize), kBlank);
    bytes.replace(offset, kRecordSize, record);
    return bytes;
}

// ---- Files -----------------------------------------------------------------------------------

std::string pathText(const fs::path& path) {
    // The path's UTF-8 bytes, copied into a plain string for the messages.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string failure(std::string_view what, const fs::path& path, const std::error_code& reason) {
    return std::string(what) + " \"" + pathText(path) + "\": " + reason.message();
}

std::string openFailure(const ReplaceFailure& failed) {
    return failure("Cannot open the results file", failed.file, failed.error);
}

std::string replaceWith(DataFile& opened, const fs::path& file, std::string_view bytes,
                        const ReplaceOptions& options) {
    // An empty result means the replace succeeded; otherwise it tells the step, the file and the
    // system error.
    const auto failed = opened.replace(bytes, options);
    if (!failed) {
        return {};
    }
    switch (failed->step) {
        case ReplaceStep::OpenTarget:
            return openFailure(*failed);
        case ReplaceStep::WriteTemp:
            return failure("Cannot write the temporary file", failed->file, failed->error);
        case ReplaceStep::BeforeReplace:
            // This step carries no system reason, so the message ends with the path.
            return "Saving was interrupted before replacing the results file \"" + pathText(file) +
                   "\"";
        case ReplaceStep::WriteInPlace:
            return failure("Cannot write the results file", failed->file, failed->error);
        // Rename falls through to the last message, which names the target file instead of
        // failed->file.
        case ReplaceStep::Rename:
            break;
    }
    return failure("Cannot replace the results file", file, failed->error);
}

std::string fromException(std::string_view what, const fs::path& file, const std::exception& e) {
    std::string text = std::string(what) + " \"";
    try {
        // Should converting the path throw, "?" stands in for it and the first exception's text is
        // still reported.
        text += pathText(file);
    } catch (...) {
        text += "?";
    }
    return text + "\": " + e.what();
}

}  // namespace

ExamResultRecord makeExamResultRecord(std::string_view name, std::string_view mark,
                                      std::int16_t level, std::string_view date,
                                      const CodePage& codePage) {
    ExamResultRecord record;
    fitField(record.NameText, codePage.fromUtf8(name));
    fitField(record.MarkText, codePage.fromUtf8(mark));
    // The level's digits go in without the code page; a level over three characters is cut, so
    // -32768 is stored as "-32".
    fitField(record.LevelText, std::to_string(level));
    fitField(record.DateText, codePage.fromUtf8(date));
    return record;
}

ResultsFileStatus AppendExamResult(const fs::path& file, std::string_view name,
                                   std::string_view mark, std::int16_t level, std::string_view date,
                                   const CodePage& codePage, const ResultsFileSeams& seams) {
    try {
        const std::string record =
            recordBytes(makeExamResultRecord(name, mark, level, date, codePage));
        // The same handle serves the read and the replace, which is how the header's promise about
        // a renamed file is kept.
        DataFile opened = DataFile::open(file, DataFile::Mode::Update);
        if (opened.failure()) {
            return {openFailure(*opened.failure())};
        }
        std::string bytes;
        if (const std::error_code error = opened.readAll(bytes)) {
            return {failure("Cannot read the results file", opened.path(), error)};
        }
        // The test hook runs after the read and before anything is saved.
        if (seams.afterRead) {
            seams.afterRead();
        }
        return {replaceWith(opened, file, appendedFileBytes(std::move(bytes), record), seams.save)};
    } catch (const std::exception& e) {
        return {fromException("Cannot save the result in", file, e)};
    }
}

ResultsFileContents ReadExamResults(const fs::path& file, const CodePage& codePage,
                                    std::size_t atMost) {
    try {
        const DataFile opened = DataFile::open(file, DataFile::Mode::ReadOrCreate);
        if (opened.failure()) {
            return {{}, openFailure(*opened.failure())};
        }
        // Capped by atMost. A 60-byte file counts as 2 records although it holds only 60 of the 80
        // bytes.
        const std::size_t count =
            std::min(recordCount(static_cast<std::size_t>(opened.size())), atMost);
        std::string bytes;
        if (const std::error_code error = opened.readAt(0, count * kRecordSize, bytes)) {
            return {{}, failure("Cannot read the results file", opened.path(), error)};
        }
        ResultsFileContents contents;
        contents.records.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            // For a partial last record this view is shorter than 40 bytes; recordFromBytes fills
            // it up with blanks.
            const std::string_view rest = std::string_view(bytes).substr(k * kRecordSize);
            contents.records.push_back(recordText(recordFromBytes(rest), codePage));
        }
        return contents;
    } catch (const std::exception& e) {
        return {{}, fromException("Cannot read the results file", file, e)};
    }
}

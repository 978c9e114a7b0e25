#include "exam/results_file.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecordSize = kExamResultRecordSize;
constexpr std::size_t kKeptRecords = 10;
constexpr char kBlank = ' ';

// ---- Record bytes ----------------------------------------------------------------------------

template <std::size_t Width>
void fitField(std::array<char, Width>& field, std::string_view bytes) {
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
    bytes += fieldBytes(record.NameText);
    bytes += fieldBytes(record.MarkText);
    bytes += fieldBytes(record.LevelText);
    bytes += fieldBytes(record.DateText);
    return bytes;
}

// Bytes beyond the end of a short record count as blanks.
ExamResultRecord recordFromBytes(std::string_view bytes) {
    std::string whole(bytes.substr(0, kRecordSize));
    whole.resize(kRecordSize, kBlank);
    std::string_view rest = whole;
    ExamResultRecord record;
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
        bytes.erase(0, kRecordSize);
        bytes.insert(tenRecords - kRecordSize, record);
        return bytes;
    }
    const std::size_t offset = recordCount(bytes.size()) * kRecordSize;
    bytes.resize(std::max(bytes.size(), offset + kRecordSize), kBlank);
    bytes.replace(offset, kRecordSize, record);
    return bytes;
}

// ---- Files -----------------------------------------------------------------------------------

enum class OpenMode {
    ReadOrCreate,  // reading; an absent file is created empty
    ReadWrite,     // an existing file that must also be writable
};

std::error_code lastErrno() {
    return {errno, std::generic_category()};
}

// A file descriptor of the C runtime, closed when it goes out of scope.
class FileHandle {
  public:
    FileHandle() = default;
    ~FileHandle() { static_cast<void>(close()); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    std::error_code open(const fs::path& path, OpenMode mode);
    std::error_code readAll(std::string& bytes);
    std::error_code close();

  private:
    int descriptor_ = -1;
};

#ifdef _WIN32

std::error_code FileHandle::open(const fs::path& path, OpenMode mode) {
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (mode) {
        case OpenMode::ReadOrCreate:
            flags |= _O_RDONLY | _O_CREAT;
            break;
        case OpenMode::ReadWrite:
            flags |= _O_RDWR;
            break;
    }
    const errno_t error =
        _wsopen_s(&descriptor_, path.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return error == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

std::error_code FileHandle::readAll(std::string& bytes) {
    char buffer[4096];
    for (;;) {
        const int count = _read(descriptor_, buffer, sizeof buffer);
        if (count < 0) {
            return lastErrno();
        }
        if (count == 0) {
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

std::error_code FileHandle::close() {
    if (descriptor_ < 0) {
        return {};
    }
    const int result = _close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? std::error_code() : lastErrno();
}

#else

std::error_code FileHandle::open(const fs::path& path, OpenMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::ReadOrCreate:
            flags |= O_RDONLY | O_CREAT;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    descriptor_ = ::open(path.c_str(), flags, 0666);
    return descriptor_ >= 0 ? std::error_code() : lastErrno();
}

std::error_code FileHandle::readAll(std::string& bytes) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return lastErrno();
        }
        if (count == 0) {
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

std::error_code FileHandle::close() {
    if (descriptor_ < 0) {
        return {};
    }
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? std::error_code() : lastErrno();
}

#endif

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string failure(std::string_view what, const fs::path& path, const std::error_code& reason) {
    return std::string(what) + " \"" + pathText(path) + "\": " + reason.message();
}

// The current content, or "" for an absent file. Opening for writing as well finds a read-only
// or locked file before anything is written.
std::string readForUpdate(const fs::path& file, std::string& bytes) {
    FileHandle handle;
    if (const std::error_code error = handle.open(file, OpenMode::ReadWrite)) {
        if (error == std::errc::no_such_file_or_directory) {
            return {};
        }
        return failure("Cannot open the results file", file, error);
    }
    if (const std::error_code error = handle.readAll(bytes)) {
        return failure("Cannot read the results file", file, error);
    }
    return {};
}

std::string replaceWith(const fs::path& file, std::string_view bytes,
                        const BeforeReplaceHook& beforeReplace) {
    const auto failed = replaceFileAtomically(file, bytes, {writeAllBytes, beforeReplace});
    if (!failed) {
        return {};
    }
    switch (failed->step) {
        case ReplaceStep::OpenTarget:
            return failure("Cannot open the results file", failed->file, failed->error);
        case ReplaceStep::WriteTemp:
            return failure("Cannot write the temporary file", failed->file, failed->error);
        case ReplaceStep::BeforeReplace:
            return "Saving was interrupted before replacing the results file \"" + pathText(file) +
                   "\"";
        case ReplaceStep::WriteInPlace:
            return failure("Cannot write the results file", failed->file, failed->error);
        case ReplaceStep::Rename:
            break;
    }
    return failure("Cannot replace the results file", file, failed->error);
}

std::string fromException(std::string_view what, const fs::path& file, const std::exception& e) {
    std::string text = std::string(what) + " \"";
    try {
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
    fitField(record.LevelText, std::to_string(level));
    fitField(record.DateText, codePage.fromUtf8(date));
    return record;
}

ResultsFileStatus AppendExamResult(const fs::path& file, std::string_view name,
                                   std::string_view mark, std::int16_t level, std::string_view date,
                                   const CodePage& codePage,
                                   const BeforeReplaceHook& beforeReplace) {
    try {
        const std::string record =
            recordBytes(makeExamResultRecord(name, mark, level, date, codePage));
        std::string bytes;
        if (std::string error = readForUpdate(file, bytes); !error.empty()) {
            return {std::move(error)};
        }
        return {replaceWith(file, appendedFileBytes(std::move(bytes), record), beforeReplace)};
    } catch (const std::exception& e) {
        return {fromException("Cannot save the result in", file, e)};
    }
}

ResultsFileContents ReadExamResults(const fs::path& file, const CodePage& codePage) {
    try {
        FileHandle handle;
        std::string bytes;
        if (const std::error_code error = handle.open(file, OpenMode::ReadOrCreate)) {
            return {{}, failure("Cannot open the results file", file, error)};
        }
        if (const std::error_code error = handle.readAll(bytes)) {
            return {{}, failure("Cannot read the results file", file, error)};
        }
        ResultsFileContents contents;
        const std::size_t count = recordCount(bytes.size());
        for (std::size_t k = 0; k < count; ++k) {
            const std::string_view rest = std::string_view(bytes).substr(k * kRecordSize);
            contents.records.push_back(recordText(recordFromBytes(rest), codePage));
        }
        return contents;
    } catch (const std::exception& e) {
        return {{}, fromException("Cannot read the results file", file, e)};
    }
}

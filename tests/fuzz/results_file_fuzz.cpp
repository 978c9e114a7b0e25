// The results file: any old file gets one result appended by the keep-last-ten rule. Checked
// against the rule worked out here in whole numbers: the bytes, the number of records read before
// and after, the records kept, and no temporary file left beside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exam/results_file.h"
#include "fuzz_input.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

// The size of one record in bytes. recordBytes copies exactly this many bytes out of an
// ExamResultRecord, and every offset in the expected file is a multiple of it.
constexpr std::size_t kRecord = 40;
// Ten records, 400 bytes. At this length or more, an append drops the first record instead of
// adding one.
constexpr std::size_t kTen = 10 * kRecord;
// The old file taken from the input is cut to 2000 bytes, so a run never starts from more than 50
// records' worth.
constexpr std::size_t kLongestOldFile = 2000;

// The code page used to read the file and to make the expected record is picked from these.
const int kCodePages[] = {1252, 1251, 1250, 1253, 1254, 1255, 1256, 1257, 1258, 874};

// Made once per process by LLVMFuzzerInitialize and removed at exit. Every run reuses it, which is
// why each run clears its own files.
fs::path folder;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "the old file can be made", file.string());
}

// length / 40, an exact half going to the even neighbour.
std::size_t countOf(std::size_t length) {
    // Worked examples: 59 bytes gives 1 (rest 19, 38 < 40); 61 gives 2; 60 gives 2, because rest
    // 20 is a tie and whole 1 is odd; 100 gives 2, because rest 20 is a tie and whole 2 is even.
    const std::size_t whole = length / kRecord;
    const std::size_t rest = length % kRecord;
    if (rest * 2 < kRecord) {
        return whole;
    }
    if (rest * 2 > kRecord) {
        return whole + 1;
    }
    return whole % 2 == 0 ? whole : whole + 1;
}

// A full file loses bytes 0..39 and gets the record at 360..399, so a 450-byte file stays 450
// bytes. A shorter file is cut or padded to its rounded record count: 55 bytes keeps 40 and
// becomes 80 bytes; 60 is padded with 20 spaces to 80 and becomes 120; 390 is padded to 400 and
// gets the record as the eleventh.
std::string expectedFile(const std::string& old, const std::string& record) {
    if (old.size() >= kTen) {
        return old.substr(kRecord, kTen - kRecord) + record + old.substr(kTen);
    }
    const std::size_t offset = countOf(old.size()) * kRecord;
    // When the count rounds up, the offset lies past the end. The copy stops at the old size, and
    // the resize below pads the gap with spaces.
    std::string bytes = old.substr(0, std::min(old.size(), offset));
    bytes.resize(offset, ' ');
    return bytes + record;
}

// The record's in-memory bytes, taken as the 40 bytes the file is expected to hold for it.
std::string recordBytes(const ExamResultRecord& record) {
    std::string bytes(kRecord, '\0');
    std::memcpy(bytes.data(), &record, kRecord);
    return bytes;
}

// Compares count records starting at aFrom in a and at bFrom in b. The caller keeps both ranges
// inside their vectors.
bool sameRecords(const std::vector<ExamResultText>& a, std::size_t aFrom,
                 const std::vector<ExamResultText>& b, std::size_t bFrom, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!(a[aFrom + i] == b[bFrom + i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// mkdtemp rewrites the XXXXXX in place, which is why it gets pattern.data() and pattern then holds
// the folder's path. Removal errors at exit are swallowed into an error_code so cleanup cannot
// throw.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/pelorin-fuzz-XXXXXX";
    require(::mkdtemp(pattern.data()) != nullptr, "a folder for the file can be made", pattern);
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const CodePage codePage(input.pick(kCodePages));
    // One byte value in eight (a multiple of 8) starts the run with no results file.
    const bool fileExists = input.takeByte() % 8 != 0;
    // Taken on its own line because the two operands of | are unsequenced. This fixes the high
    // byte as the first one read: bytes 0xFF, 0xFE give 0xFFFE, which is -2 as int16.
    const int high = input.takeByte();
    const auto level = static_cast<std::int16_t>(high << 8 | input.takeByte());
    const std::string name = input.takeLine(40);
    const std::string mark = input.takeLine(8);
    const std::string date = input.takeLine(16);
    const std::string old = fileExists ? input.takeRest().substr(0, kLongestOldFile) : "";

    const fs::path file = folder / "tkLib.dll";
    // Clears the previous run's file, so the read below sees either this run's bytes or no file at
    // all.
    fs::remove(file);
    if (fileExists) {
        writeBytes(file, old);
    }
    const ResultsFileContents before = ReadExamResults(file, codePage, kAllResults);
    require(before.ok(), "the old file reads", before.error);
    // A missing file has an empty old, so countOf(0) requires zero records.
    require(before.records.size() == countOf(old.size()), "the count read rounds half to even");

    const ResultsFileStatus status = AppendExamResult(file, name, mark, level, date, codePage);
    require(status.ok(), "the result is saved", status.error);

    const std::string record = recordBytes(makeExamResultRecord(name, mark, level, date, codePage));
    const std::string now = readBytes(file);
    require(now == expectedFile(old, record), "the bytes follow the keep-last-ten rule");
    // Exactly one entry may remain in the folder. No temporary file from the save may survive, and
    // one.dat from the last run was removed at its end.
    require(fs::directory_iterator(folder) != fs::directory_iterator() &&
                std::next(fs::directory_iterator(folder)) == fs::directory_iterator(),
            "only the results file is left in its folder");

    const ResultsFileContents after = ReadExamResults(file, codePage, kAllResults);
    require(after.ok(), "the new file reads", after.error);
    require(after.records.size() == countOf(now.size()), "the count read after the append");
    // Before holds countOf(old.size()) records, at least 10 here, so the subtraction below cannot
    // wrap.
    if (old.size() >= kTen) {
        require(after.records.size() == before.records.size(), "a full file keeps its count");
        // After[0..8] must equal before[1..9]; the new record sits at index 9.
        require(sameRecords(after.records, 0, before.records, 1, 9), "records 2..10 move up");
        require(sameRecords(after.records, 10, before.records, 10, before.records.size() - 10),
                "records past the tenth stay");
    } else {
        // Without a full file the new record follows all the records read before. An old file of
        // 381..399 bytes rounds to ten records, so there the new one becomes the eleventh.
        require(after.records.size() == countOf(old.size()) + 1, "one record more");
        require(sameRecords(after.records, 0, before.records, 0, countOf(old.size())),
                "the records before the new one read as before");
    }
    // The record alone, read without kAllResults, gives the decoding the appended record must
    // match. The file is removed at once so the next run's folder check holds.
    writeBytes(folder / "one.dat", record);
    const ResultsFileContents alone = ReadExamResults(folder / "one.dat", codePage);
    fs::remove(folder / "one.dat");
    // A file of 381..399 bytes counts ten records, so the new one becomes the eleventh.
    const std::size_t newIndex = old.size() >= kTen ? 9 : countOf(old.size());
    require(alone.records.size() == 1 && after.records[newIndex] == alone.records[0],
            "the new record reads back in its place");
    return 0;
}

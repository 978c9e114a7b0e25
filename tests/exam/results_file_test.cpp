/*
 * Checks byte for byte how AppendExamResult saves a result into the results file of 40-byte
 * records and how ReadExamResults lists them. Append cases cross every starting file with every
 * kind of result, then read the file back with kAllResults to find the new record where the
 * keep-last-ten rule puts it. Further tables cover files that stop inside a record, reads with
 * rounded counts and trimmed fields, failures whose message names the file and the system's
 * reason, and saves cut short through the seams hook. After a save cut short, the old file must be
 * whole and alone in its folder.
 */
#include "exam/results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exam/results_file_testing.h"
#include "platform/code_page.h"
#include "platform/data_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

// Lets gtest print a record as {name|mark|level|date} when an EXPECT_EQ on records fails.
void PrintTo(const ExamResultText& r, std::ostream* out) {
    *out << '{' << r.NameText << '|' << r.MarkText << '|' << r.LevelText << '|' << r.DateText
         << '}';
}

namespace {

using namespace results_file_testing;

// ---- Appending: starting files x results --------------------------------------------------

struct StartCase {
    std::string label;
    std::optional<std::string> before;  // nullopt: no file
    // The file afterwards is prefix + the new record + suffix.
    std::string prefix;
    std::string suffix;
    // Index 9 once the file held ten records or more, since the new record then takes the tenth
    // slot.
    std::size_t newIndex;  // where the new record reads back, from 0
};

// Each start comes with its expected bytes. No file and a 20-byte stub both end as the new record
// alone, because 20 bytes count as zero records and are overwritten. With nine records, the new
// one becomes the tenth. With ten, record 1 is dropped, records 2 to 10 move up, and the new one
// sits at bytes 360 to 400. With twenty-five, only those first ten slots rotate and records 11 to
// 25 follow unchanged.
const StartCase kStarts[] = {
    {"NoFile", std::nullopt, "", "", 0},
    {"TwentyBytes", oldRecord(1).substr(0, 20), "", "", 0},
    {"NineRecords", oldRecords(1, 9), oldRecords(1, 9), "", 9},
    {"TenRecords", oldRecords(1, 10), oldRecords(2, 10), "", 9},
    {"TwentyFiveRecords", oldRecords(1, 25), oldRecords(2, 10), oldRecords(11, 25), 9},
};

// One result as passed to AppendExamResult, with the bytes it must produce and the fields
// ReadExamResults gives back from them; codePage decides how the name's letters become bytes.
struct ResultCase {
    std::string label;
    std::string name;
    std::string mark;
    std::int16_t level;
    std::string date;
    int codePage;
    std::string record;  // the 40 bytes expected in the file
    ExamResultText readBack;
};

// The fields are 20 bytes of name, 5 of mark, 3 of level and 12 of date, each padded with blanks
// or cut when longer. Level 500 fills its three bytes with no blank, and -32768 keeps only "-32".
// A 14-character date loses its last two characters. A long name under 1251 is cut after 20 bytes
// and reads back as its first 20 letters. Letters the code page lacks are written as '?'.
const ResultCase kResults[] = {
    {"EighteenLetterName",
     "Aleksandra Ivanova",
     "6.7",
     50,
     "11.12.2023",
     1252,
     "Aleksandra Ivanova  "
     "6.7  "
     "50 "
     "11.12.2023  ",
     {"Aleksandra Ivanova", "6.7", "50", "11.12.2023"}},
    {"EmptyName",
     "",
     "10",
     1,
     "01.02.2024",
     1252,
     "                    "
     "10   "
     "1  "
     "01.02.2024  ",
     {"", "10", "1", "01.02.2024"}},
    {"Level500",
     "Pupil",
     "0.2",
     500,
     "11.12.2023",
     1252,
     "Pupil               "
     "0.2  "
     "500"
     "11.12.2023  ",
     {"Pupil", "0.2", "500", "11.12.2023"}},
    {"LevelMinus5",
     "Pupil",
     "10",
     -5,
     "11.12.2023",
     1252,
     "Pupil               "
     "10   "
     "-5 "
     "11.12.2023  ",
     {"Pupil", "10", "-5", "11.12.2023"}},
    {"LevelCutToThreeCharacters",
     "Pupil",
     "0",
     -32768,
     "11.12.2023",
     1252,
     "Pupil               "
     "0    "
     "-32"
     "11.12.2023  ",
     {"Pupil", "0", "-32", "11.12.2023"}},
    {"CyrillicNameUnder1251",
     "Пётр Иванов",
     "6,7",
     12,
     "11.12.2023",
     1251,
     "\xCF\xB8\xF2\xF0 \xC8\xE2\xE0\xED\xEE\xE2         "
     "6,7  "
     "12 "
     "11.12.2023  ",
     {"Пётр Иванов", "6,7", "12", "11.12.2023"}},
    {"WesternNameUnder1252",
     "Jörg Müller",
     "8.3",
     7,
     "12/11/2023",
     1252,
     "J\xF6rg M\xFCller         "
     "8.3  "
     "7  "
     "12/11/2023  ",
     {"Jörg Müller", "8.3", "7", "12/11/2023"}},
    {"CyrillicNameUnder1252",
     "Пётр",
     "5",
     3,
     "11.12.2023",
     1252,
     "????                "
     "5    "
     "3  "
     "11.12.2023  ",
     {"????", "5", "3", "11.12.2023"}},
    {"LongNameCutByCodePageBytes",
     "Александра Константиновна",
     "5",
     3,
     "11.12.2023",
     1251,
     "\xC0\xEB\xE5\xEA\xF1\xE0\xED\xE4\xF0\xE0 \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8"
     "5    "
     "3  "
     "11.12.2023  ",
     {"Александра Константи", "5", "3", "11.12.2023"}},
    {"FourteenCharacterDate",
     "Pupil",
     "3.3",
     5,
     "Mo, 11.12.2023",
     1252,
     "Pupil               "
     "3.3  "
     "5  "
     "Mo, 11.12.20",
     {"Pupil", "3.3", "5", "Mo, 11.12.20"}},
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.label;
}

void PrintTo(const ResultCase& c, std::ostream* out) {
    *out << c.label;
}

// dir_ is declared before file_ so that it already exists when file_ is built from it, since
// members initialise in declaration order.
class AppendExamResultTest : public testing::TestWithParam<std::tuple<StartCase, ResultCase>> {
  protected:
    TempDir dir_;
    fs::path file_ = dir_ / "tkLib.dll";
};

TEST_P(AppendExamResultTest, WritesExactBytesByTheKeepLastTenRule) {
    const auto& [start, result] = GetParam();
    // Guards the table: a record string of the wrong length would otherwise fail as a file
    // mismatch and wrongly blame AppendExamResult.
    ASSERT_EQ(result.record.size(), kRecord) << "test data";
    if (start.before) {
        dir_.write("tkLib.dll", *start.before);
    }
    const CodePage codePage(result.codePage);

    const ResultsFileStatus status =
        AppendExamResult(file_, result.name, result.mark, result.level, result.date, codePage);

    ASSERT_TRUE(status.ok()) << status.error;
    const std::string expected = start.prefix + result.record + start.suffix;
    // The whole file is compared, so a leftover byte of old content or a missing blank fails here.
    EXPECT_EQ(dir_.read("tkLib.dll"), expected);
    // Only the results file may remain; a temporary file left by the save would show up as a
    // second entry.
    EXPECT_THAT(folderEntries(dir_.path()), testing::ElementsAre("tkLib.dll"));

    // kAllResults lifts the ten-record limit of the default read, so the TwentyFiveRecords start
    // reads back all 25.
    const ResultsFileContents contents = ReadExamResults(file_, codePage, kAllResults);
    ASSERT_TRUE(contents.ok()) << contents.error;
    // expected always holds whole records, so its size divided by 40 is the count, e.g. 25 for
    // TwentyFiveRecords.
    ASSERT_EQ(contents.records.size(), expected.size() / kRecord);
    EXPECT_EQ(contents.records[start.newIndex], result.readBack);
}

// Combine makes every start meet every result: 5 starts times 10 results gives 50 tests, each
// named like TenRecords_Level500.
INSTANTIATE_TEST_SUITE_P(StartsAndResults, AppendExamResultTest,
                         testing::Combine(testing::ValuesIn(kStarts), testing::ValuesIn(kResults)),
                         [](const testing::TestParamInfo<AppendExamResultTest::ParamType>& test) {
                             return std::get<0>(test.param).label + "_" +
                                    std::get<1>(test.param).label;
                         });

// ---- Appending to files that do not end on a record boundary -----------------------------

struct OddLengthCase {
    std::size_t length;
    std::string expected;  // with R standing for the new record
};

// Eleven records make 440 bytes, so every length in the table, up to 401, is cut from real record
// bytes.
const std::string kOddLengthOld = oldRecords(1, 11);

// Bytes [from, to) of those records; oldBytes(40, 400) is records 2 to 10.
std::string oldBytes(std::size_t from, std::size_t to) {
    return kOddLengthOld.substr(from, to - from);
}

void PrintTo(const OddLengthCase& c, std::ostream* out) {
    *out << c.length << " bytes before";
}

class AppendToOddLengthTest : public testing::TestWithParam<OddLengthCase> {};

// The old length rounds to a record count, with halves going to the even count, and the new record
// goes at that count times 40. So 30 bytes give 1 and the record lands at 40 after 10 blanks; 60
// give 2; 100 give 2 and bytes 80 to 100 are overwritten; 379 give 9. At 380 and 399 the count is
// 10, but the record still lands at 400 with blanks before it. At 401, records 2 to 10 move up,
// the new one takes bytes 360 to 400, and the last old byte stays behind it.
TEST_P(AppendToOddLengthTest, PlacesTheRecordAfterTheRoundedCount) {
    TempDir dir;
    dir.write("tkLib.dll", kOddLengthOld.substr(0, GetParam().length));

    const ResultsFileStatus status =
        AppendExamResult(dir / "tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), GetParam().expected) << GetParam().length << " bytes before";
}

// A gap between the old end and the new record is filled with blanks.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AppendToOddLengthTest,
    testing::Values(OddLengthCase{30, oldBytes(0, 30) + std::string(10, ' ') + kNew},
                    OddLengthCase{60, oldBytes(0, 60) + std::string(20, ' ') + kNew},
                    OddLengthCase{100, oldBytes(0, 80) + kNew},
                    OddLengthCase{379, oldBytes(0, 360) + kNew},
                    OddLengthCase{380, oldBytes(0, 380) + std::string(20, ' ') + kNew},
                    OddLengthCase{399, oldBytes(0, 399) + std::string(1, ' ') + kNew},
                    OddLengthCase{401, oldBytes(40, 400) + kNew + oldBytes(400, 401)}),
    [](const testing::TestParamInfo<OddLengthCase>& test) {
        return std::to_string(test.param.length) + "BytesBefore";
    });

// ---- Reading ------------------------------------------------------------------------------

const std::string kFirst =
    "  Anna Maria        "
    " 6.7 "
    " 50"
    "11.12.2023  ";
const std::string kSecond =
    "Bo                  "
    "10   "
    "-5 "
    "01.02.2024  ";
// Fields read back without the blanks around them; kFirst's name, mark and level begin with blanks
// that are dropped.
const ExamResultText kFirstText{"Anna Maria", "6.7", "50", "11.12.2023"};
const ExamResultText kSecondText{"Bo", "10", "-5", "01.02.2024"};

struct ReadCase {
    std::string label;
    std::string bytes;
    std::vector<ExamResultText> expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.label;
}

class ReadExamResultsTest : public testing::TestWithParam<ReadCase> {};

// The count rounds as in appending. 20 bytes give no record. 30 bytes give one record whose two
// date bytes read "11". 60 bytes give two, the second holding only its name. 79 bytes lose only a
// trailing blank. 100 bytes give two records and 140 give four. Fields missing from a short last
// record read as empty.
TEST_P(ReadExamResultsTest, ListsRoundedCountOfRecordsTrimmed) {
    TempDir dir;
    dir.write("tkLib.dll", GetParam().bytes);

    const ResultsFileContents contents = ReadExamResults(dir / "tkLib.dll", CodePage(1252));

    ASSERT_TRUE(contents.ok()) << contents.error;
    EXPECT_EQ(contents.records, GetParam().expected);
    EXPECT_EQ(dir.read("tkLib.dll"), GetParam().bytes) << "reading leaves the file alone";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadExamResultsTest,
    testing::Values(
        ReadCase{"Empty", "", {}}, ReadCase{"TwentyBytes", kFirst.substr(0, 20), {}},
        ReadCase{"ThirtyBytes", kFirst.substr(0, 30), {{"Anna Maria", "6.7", "50", "11"}}},
        ReadCase{"TwoRecords", kFirst + kSecond, {kFirstText, kSecondText}},
        ReadCase{
            "RecordAndAHalf", kFirst + kSecond.substr(0, 20), {kFirstText, {"Bo", "", "", ""}}},
        ReadCase{"SecondRecordOneByteShort",
                 kFirst + kSecond.substr(0, 39),
                 {kFirstText, {"Bo", "10", "-5", "01.02.2024"}}},
        ReadCase{"TwoAndAHalfRoundsToTwo",
                 kFirst + kSecond + kFirst.substr(0, 20),
                 {kFirstText, kSecondText}},
        ReadCase{"ThreeAndAHalfRoundsToFour",
                 kFirst + kSecond + kFirst + kSecond.substr(0, 20),
                 {kFirstText, kSecondText, kFirstText, {"Bo", "", "", ""}}}),
    [](const testing::TestParamInfo<ReadCase>& test) { return test.param.label; });

// oldRecord puts k % 10 in the day, so record 25 carries 05.01.2023.
TEST(ReadExamResultsFileTest, ListsEveryRecordOfALongFile) {
    TempDir dir;
    dir.write("tkLib.dll", oldRecords(1, 25));

    const ResultsFileContents contents =
        ReadExamResults(dir / "tkLib.dll", CodePage(1252), kAllResults);

    ASSERT_TRUE(contents.ok()) << contents.error;
    ASSERT_EQ(contents.records.size(), 25u);
    EXPECT_EQ(contents.records[24], (ExamResultText{"Old pupil 25", "7.5", "25", "05.01.2023"}));
}

// The results screen has ten rows; a long file is read no further than they go.
TEST(ReadExamResultsFileTest, GivesTheFirstTenRecordsOfALongFile) {
    TempDir dir;
    dir.write("tkLib.dll", oldRecords(1, 25));

    const ResultsFileContents contents = ReadExamResults(dir / "tkLib.dll", CodePage(1252));

    ASSERT_TRUE(contents.ok()) << contents.error;
    ASSERT_EQ(contents.records.size(), 10u);
    EXPECT_EQ(contents.records[0], (ExamResultText{"Old pupil 1", "7.5", "1", "01.01.2023"}));
    // For the same reason, record 10's day is 0, giving 00.01.2023.
    EXPECT_EQ(contents.records[9], (ExamResultText{"Old pupil 10", "7.5", "10", "00.01.2023"}));
}

// Reading a file that is not there creates it empty and counts as success, not as an error.
TEST(ReadExamResultsFileTest, CreatesAnAbsentFileEmpty) {
    TempDir dir;

    const ResultsFileContents contents = ReadExamResults(dir / "tkLib.dll", CodePage(1252));

    ASSERT_TRUE(contents.ok()) << contents.error;
    EXPECT_TRUE(contents.records.empty());
    ASSERT_TRUE(fs::is_regular_file(dir / "tkLib.dll"));
    EXPECT_EQ(fs::file_size(dir / "tkLib.dll"), 0u);
}

// ---- Failures -----------------------------------------------------------------------------

// How the system answers a path that goes through a plain file, and a folder opened as a file.
#ifdef _WIN32
// Windows calls a path through a plain file missing, and a folder a file it may not open.
constexpr std::errc kPathThroughAPlainFile = std::errc::no_such_file_or_directory;
constexpr std::errc kFolderOpenedAsAFile = std::errc::permission_denied;
#else
// POSIX answers ENOTDIR for a path through a plain file and EISDIR for a folder opened as a file.
constexpr std::errc kPathThroughAPlainFile = std::errc::not_a_directory;
constexpr std::errc kFolderOpenedAsAFile = std::errc::is_a_directory;
#endif

class ResultsFileFailureTest : public testing::Test {
  protected:
    // Both entry points must fail on the same path, and each message must hold the file name and
    // the system's reason text. The read must also give no records.
    void expectBothFail(const fs::path& file, std::errc reason) {
        const ResultsFileStatus append =
            AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));
        EXPECT_FALSE(append.ok());
        EXPECT_THAT(append.error, HasSubstr("tkLib.dll"));
        EXPECT_THAT(append.error, HasSubstr(reasonText(reason)));

        const ResultsFileContents read = ReadExamResults(file, CodePage(1252));
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.records.empty());
        EXPECT_THAT(read.error, HasSubstr("tkLib.dll"));
        EXPECT_THAT(read.error, HasSubstr(reasonText(reason)));
    }

    TempDir dir_;
};

// Stands for a folder nobody may write in: even root cannot create a file below a plain file.
TEST_F(ResultsFileFailureTest, FolderThatIsAPlainFile) {
    dir_.write("plain", "not a folder");
    expectBothFail(dir_ / "plain" / "tkLib.dll", kPathThroughAPlainFile);
    // The plain file that is in the way is left untouched.
    EXPECT_EQ(dir_.read("plain"), "not a folder");
}

TEST_F(ResultsFileFailureTest, FolderThatDoesNotExist) {
    expectBothFail(dir_ / "gone" / "tkLib.dll", std::errc::no_such_file_or_directory);
    // The failed calls do not create the missing folder.
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(ResultsFileFailureTest, ResultsFileThatIsAFolder) {
    fs::create_directory(dir_ / "tkLib.dll");
    expectBothFail(dir_ / "tkLib.dll", kFolderOpenedAsAFile);
    // The folder standing in the file's place survives both calls.
    EXPECT_TRUE(fs::is_directory(dir_ / "tkLib.dll"));
}

// What the exam's end shows when the save fails past the open, by the step that failed.
struct SaveFailureCase {
    std::string label;
    void (*arrange)(const TempDir& dir, ResultsFileSeams& seams);  // tkLib.dll is there
    // Builds the exact expected error for the file's path, so the whole message is compared, not
    // just parts of it.
    std::string (*message)(const fs::path& file);
};

void PrintTo(const SaveFailureCase& c, std::ostream* out) {
    *out << c.label;
}

class ResultsFileSaveFailureTest : public testing::TestWithParam<SaveFailureCase> {};

// arrange sets up the step that should fail, and the seams then go to the save.
TEST_P(ResultsFileSaveFailureTest, NamesTheFileAndTheReason) {
    TempDir dir;
    const fs::path file = dir.write("tkLib.dll", oldRecords(1, 9));
    ResultsFileSeams seams;
    GetParam().arrange(dir, seams);

    const ResultsFileStatus status =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252), seams);

    EXPECT_EQ(status.error, GetParam().message(file));
}

const SaveFailureCase kSaveFailures[] = {
    {"InterruptedBeforeTheRename",
     [](const TempDir&, ResultsFileSeams& seams) {
         // Returning false from the hook stops the save after the temporary file is written and
         // before it replaces the results file.
         seams.save.beforeReplace = [](const fs::path&) { return false; };
     },
     [](const fs::path& file) {
         return "Saving was interrupted before replacing the results file \"" + file.string() +
                "\"";
     }},
    {"AnotherFileTookTheName",
     [](const TempDir& dir, ResultsFileSeams& seams) {
         // Inside the hook, the results file is moved away and a new three-record file takes its
         // name, so the save must report the file as replaced. dir is captured by reference; it is
         // the test's local and outlives the call.
         seams.save.beforeReplace = [&dir](const fs::path&) {
             fs::rename(dir / "tkLib.dll", dir / "moved away");
             dir.write("tkLib.dll", oldRecords(1, 3));
             return true;
         };
     },
     [](const fs::path& file) {
         return "Cannot replace the results file \"" + file.string() +
                "\": " + make_error_code(DataFileError::ReplacedMeanwhile).message();
     }},
    {"HardLinkedFileWrittenInPlace",
     [](const TempDir& dir, ResultsFileSeams& seams) {
         // A second name links to the same file, which the case label calls written in place; the
         // writer seam then answers EIO, which must come back as the system's I/O error text.
         fs::create_hard_link(dir / "tkLib.dll", dir / "other name");
         seams.save.writer = [](int, std::string_view) { return EIO; };
     },
     [](const fs::path& file) {
         return "Cannot write the results file \"" + file.string() +
                "\": " + reasonText(std::errc::io_error);
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, ResultsFileSaveFailureTest, testing::ValuesIn(kSaveFailures),
                         [](const testing::TestParamInfo<SaveFailureCase>& test) {
                             return test.param.label;
                         });

// ---- Crash safety -------------------------------------------------------------------------

// Saved as a data file, which keeps what writing the file in place would keep (see
// data_file_posix_test.cpp and data_file_windows_test.cpp): a temporary file a killed save left
// beside it goes, as it would not with a plain write.
TEST(ResultsFileReplaceTest, IsSavedAsADataFile) {
    TempDir dir;
    const fs::path file = dir.write("tkLib.dll", oldRecords(1, 9));
    // A file named with the temporary prefix plus a suffix stands for one a killed save left
    // behind; after a good save the folder holds only the results file.
    dir.write(tempFileNamePrefix(file).string() + "a1B2c3", "half a save");

    const ResultsFileStatus status =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 9) + kNew);
    EXPECT_THAT(folderEntries(dir.path()), testing::ElementsAre("tkLib.dll"));
}

TEST(ResultsFileReplaceTest, InterruptedRotationLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "tkLib.dll";
    dir.write("tkLib.dll", oldRecords(1, 10));
    const std::string rotated = oldRecords(2, 10) + kNew;
    bool hookRan = false;

    // The hook runs once the new content is written. The temporary file already holds records 2 to
    // 10 plus the new one, while the results file still holds 1 to 10. Returning false stops the
    // save there.
    const ResultsFileStatus status = AppendExamResult(
        file, "Pupil", "5", 5, "11.12.2023", CodePage(1252),
        beforeReplace([&](const fs::path& temp) {
            hookRan = true;
            EXPECT_EQ(fileBytes(temp), rotated) << "the new content is whole before it is used";
            EXPECT_EQ(fileBytes(file), oldRecords(1, 10));
            return false;
        }));

    EXPECT_TRUE(hookRan);
    EXPECT_FALSE(status.ok());
    EXPECT_THAT(status.error, HasSubstr("tkLib.dll"));
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 10));
    // The interrupted save leaves no temporary file behind.
    EXPECT_THAT(folderEntries(dir.path()), testing::ElementsAre("tkLib.dll"));

    // A retry without the hook starts from the untouched file and so writes the same rotated
    // content.
    const ResultsFileStatus retry =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));
    ASSERT_TRUE(retry.ok()) << retry.error;
    EXPECT_EQ(dir.read("tkLib.dll"), rotated);
}

// A file holding the user's notes and a folder, each named tkLib.dll.tmp beside the results file.
const PlantedCase kPlanted[] = {
    {"UserFile", [](TempDir& dir) { dir.write("tkLib.dll.tmp", "my notes"); },
     [](TempDir& dir) { EXPECT_EQ(dir.read("tkLib.dll.tmp"), "my notes"); }},
    {"Folder", [](TempDir& dir) { fs::create_directory(dir / "tkLib.dll.tmp"); },
     [](TempDir& dir) { EXPECT_TRUE(fs::is_directory(dir / "tkLib.dll.tmp")); }},
};

// The planted name must not block the save: the ten records still rotate, and check then confirms
// that the planted item is as it was.
TEST_P(PlantedNameTest, IsLeftAloneAndTheResultIsSaved) {
    TempDir dir;
    dir.write("tkLib.dll", oldRecords(1, 10));
    GetParam().plant(dir);

    const ResultsFileStatus status =
        AppendExamResult(dir / "tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(2, 10) + kNew);
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(OldTemporaryName, PlantedNameTest, testing::ValuesIn(kPlanted),
                         [](const testing::TestParamInfo<PlantedCase>& test) {
                             return test.param.label;
                         });

}  // namespace

#include "exam/results_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/memory_limit.h"
#include "support/acting_user.h"
#include "support/child_process.h"
#endif

namespace fs = std::filesystem;
using testing::HasSubstr;

void PrintTo(const ExamResultText& r, std::ostream* out) {
    *out << '{' << r.NameText << '|' << r.MarkText << '|' << r.LevelText << '|' << r.DateText
         << '}';
}

namespace {

constexpr std::size_t kRecord = 40;

std::string padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

// Record k of a file written before the test; any well-formed content will do.
std::string oldRecord(int k) {
    return padded("Old pupil " + std::to_string(k), 20) + padded("7.5", 5) +
           padded(std::to_string(k), 3) + padded("0" + std::to_string(k % 10) + ".01.2023", 12);
}

// Records first..last of the old file, counted from 1.
std::string oldRecords(int first, int last) {
    std::string bytes;
    for (int k = first; k <= last; ++k) {
        bytes += oldRecord(k);
    }
    return bytes;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

ResultsFileSeams beforeReplace(BeforeReplaceHook hook) {
    ResultsFileSeams seams;
    seams.save.beforeReplace = std::move(hook);
    return seams;
}

std::string reasonText(std::errc reason) {
    return std::make_error_code(reason).message();
}

// ---- Appending: starting files x results --------------------------------------------------

struct StartCase {
    std::string label;
    std::optional<std::string> before;  // nullopt: no file
    // The file afterwards is prefix + the new record + suffix.
    std::string prefix;
    std::string suffix;
    std::size_t newIndex;  // where the new record reads back, from 0
};

const StartCase kStarts[] = {
    {"NoFile", std::nullopt, "", "", 0},
    {"TwentyBytes", oldRecord(1).substr(0, 20), "", "", 0},
    {"NineRecords", oldRecords(1, 9), oldRecords(1, 9), "", 9},
    {"TenRecords", oldRecords(1, 10), oldRecords(2, 10), "", 9},
    {"TwentyFiveRecords", oldRecords(1, 25), oldRecords(2, 10), oldRecords(11, 25), 9},
};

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

class AppendExamResultTest : public testing::TestWithParam<std::tuple<StartCase, ResultCase>> {
  protected:
    TempDir dir_;
    fs::path file_ = dir_ / "tkLib.dll";
};

TEST_P(AppendExamResultTest, WritesExactBytesByTheKeepLastTenRule) {
    const auto& [start, result] = GetParam();
    ASSERT_EQ(result.record.size(), kRecord) << "test data";
    if (start.before) {
        dir_.write("tkLib.dll", *start.before);
    }
    const CodePage codePage(result.codePage);

    const ResultsFileStatus status =
        AppendExamResult(file_, result.name, result.mark, result.level, result.date, codePage);

    ASSERT_TRUE(status.ok()) << status.error;
    const std::string expected = start.prefix + result.record + start.suffix;
    EXPECT_EQ(dir_.read("tkLib.dll"), expected);
    EXPECT_THAT(folderEntries(dir_.path()), testing::ElementsAre("tkLib.dll"));

    const ResultsFileContents contents = ReadExamResults(file_, codePage, kAllResults);
    ASSERT_TRUE(contents.ok()) << contents.error;
    ASSERT_EQ(contents.records.size(), expected.size() / kRecord);
    EXPECT_EQ(contents.records[start.newIndex], result.readBack);
}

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

const std::string kOddLengthOld = oldRecords(1, 11);
const std::string kNew =
    padded("Pupil", 20) + padded("5", 5) + padded("5", 3) + padded("11.12.2023", 12);

std::string oldBytes(std::size_t from, std::size_t to) {
    return kOddLengthOld.substr(from, to - from);
}

void PrintTo(const OddLengthCase& c, std::ostream* out) {
    *out << c.length << " bytes before";
}

class AppendToOddLengthTest : public testing::TestWithParam<OddLengthCase> {};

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
    EXPECT_EQ(contents.records[9], (ExamResultText{"Old pupil 10", "7.5", "10", "00.01.2023"}));
}

TEST(ReadExamResultsFileTest, CreatesAnAbsentFileEmpty) {
    TempDir dir;

    const ResultsFileContents contents = ReadExamResults(dir / "tkLib.dll", CodePage(1252));

    ASSERT_TRUE(contents.ok()) << contents.error;
    EXPECT_TRUE(contents.records.empty());
    ASSERT_TRUE(fs::is_regular_file(dir / "tkLib.dll"));
    EXPECT_EQ(fs::file_size(dir / "tkLib.dll"), 0u);
}

// ---- Failures -----------------------------------------------------------------------------

class ResultsFileFailureTest : public testing::Test {
  protected:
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

// Windows calls a path through a plain file missing, and a folder a file it may not open.
#ifdef _WIN32
constexpr std::errc kPathThroughAPlainFile = std::errc::no_such_file_or_directory;
constexpr std::errc kFolderOpenedAsAFile = std::errc::permission_denied;
#else
constexpr std::errc kPathThroughAPlainFile = std::errc::not_a_directory;
constexpr std::errc kFolderOpenedAsAFile = std::errc::is_a_directory;
#endif

// Stands for a folder nobody may write in: even root cannot create a file below a plain file.
TEST_F(ResultsFileFailureTest, FolderThatIsAPlainFile) {
    dir_.write("plain", "not a folder");
    expectBothFail(dir_ / "plain" / "tkLib.dll", kPathThroughAPlainFile);
    EXPECT_EQ(dir_.read("plain"), "not a folder");
}

TEST_F(ResultsFileFailureTest, FolderThatDoesNotExist) {
    expectBothFail(dir_ / "gone" / "tkLib.dll", std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(ResultsFileFailureTest, ResultsFileThatIsAFolder) {
    fs::create_directory(dir_ / "tkLib.dll");
    expectBothFail(dir_ / "tkLib.dll", kFolderOpenedAsAFile);
    EXPECT_TRUE(fs::is_directory(dir_ / "tkLib.dll"));
}

// ---- Crash safety -------------------------------------------------------------------------

TEST(ResultsFileReplaceTest, InterruptedRotationLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "tkLib.dll";
    dir.write("tkLib.dll", oldRecords(1, 10));
    const std::string rotated = oldRecords(2, 10) + kNew;
    bool hookRan = false;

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
    EXPECT_THAT(folderEntries(dir.path()), testing::ElementsAre("tkLib.dll"));

    const ResultsFileStatus retry =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));
    ASSERT_TRUE(retry.ok()) << retry.error;
    EXPECT_EQ(dir.read("tkLib.dll"), rotated);
}

// A file, folder or link that merely has the name an older build gave its temporary file belongs
// to the user and stays as it is.
struct PlantedCase {
    std::string label;
    void (*plant)(TempDir& dir);
    void (*check)(TempDir& dir);
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.label;
}

const PlantedCase kPlanted[] = {
    {"UserFile", [](TempDir& dir) { dir.write("tkLib.dll.tmp", "my notes"); },
     [](TempDir& dir) { EXPECT_EQ(dir.read("tkLib.dll.tmp"), "my notes"); }},
    {"Folder", [](TempDir& dir) { fs::create_directory(dir / "tkLib.dll.tmp"); },
     [](TempDir& dir) { EXPECT_TRUE(fs::is_directory(dir / "tkLib.dll.tmp")); }},
#ifndef _WIN32
    {"LinkToAnotherFile",
     [](TempDir& dir) {
         dir.write("victim.txt", "my notes");
         fs::create_symlink("victim.txt", dir / "tkLib.dll.tmp");
     },
     [](TempDir& dir) {
         EXPECT_EQ(dir.read("victim.txt"), "my notes");
         EXPECT_TRUE(fs::is_symlink(dir / "tkLib.dll.tmp"));
     }},
#endif
};

class PlantedNameTest : public testing::TestWithParam<PlantedCase> {};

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

#ifndef _WIN32

// ---- What a plain write keeps: links, mode, owner; where it can write -------------------

std::string appendAs(const ActingUser& user, const fs::path& file) {
    return user.run([&] {
        return AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252)).error;
    });
}

fs::perms permsOf(const fs::path& file) {
    return fs::symlink_status(file).permissions();
}

struct PermissionCase {
    std::string label;
    std::optional<fs::perms> fileMode;  // nullopt: no file yet
    fs::perms folderMode;
    bool saved;
};

void PrintTo(const PermissionCase& c, std::ostream* out) {
    *out << c.label;
}

class ResultsFilePermissionTest : public testing::TestWithParam<PermissionCase> {};

// Saved wherever writing the file itself would work, even when the folder takes no new file;
// otherwise refused with the file's name and the system's reason, and nothing changes.
TEST_P(ResultsFilePermissionTest, SavesExactlyWhereAPlainWriteWould) {
    const PermissionCase& c = GetParam();
    const auto user = ActingUser::find();
    if (!user) {
        GTEST_SKIP() << ActingUser::kSkipReason;
    }
    TempDir dir;
    const fs::path folder = dir / "class";
    const fs::path file = folder / "tkLib.dll";
    fs::create_directory(folder);
    user->own(folder);
    if (c.fileMode) {
        dir.write("class/tkLib.dll", oldRecords(1, 9));
        user->own(file);
        fs::permissions(file, *c.fileMode);
    }
    fs::permissions(folder, c.folderMode);

    const std::string error = appendAs(*user, file);

    fs::permissions(folder, fs::perms::owner_all);
    if (c.saved) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(dir.read("class/tkLib.dll"), oldRecords(1, 9) + kNew);
    } else {
        EXPECT_THAT(error, HasSubstr(file.string()));
        EXPECT_THAT(error, HasSubstr(reasonText(std::errc::permission_denied)));
        EXPECT_EQ(dir.read("class/tkLib.dll"), c.fileMode ? oldRecords(1, 9) : "");
    }
    EXPECT_THAT(folderEntries(folder),
                testing::ElementsAreArray(c.fileMode ? std::vector<std::string>{"tkLib.dll"}
                                                     : std::vector<std::string>{}));
    if (c.fileMode) {
        EXPECT_EQ(permsOf(file), *c.fileMode);
    }
}

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kWritableFolder = kReadOnlyFolder | fs::perms::owner_write;
constexpr fs::perms kReadOnlyFile =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kWritableFile = kReadOnlyFile | fs::perms::owner_write;

INSTANTIATE_TEST_SUITE_P(
    Modes, ResultsFilePermissionTest,
    testing::Values(
        PermissionCase{"WritableFileInReadOnlyFolder", kWritableFile, kReadOnlyFolder, true},
        PermissionCase{"ReadOnlyFileInWritableFolder", kReadOnlyFile, kWritableFolder, false},
        PermissionCase{"ReadOnlyFileInReadOnlyFolder", kReadOnlyFile, kReadOnlyFolder, false},
        PermissionCase{"NoFileInReadOnlyFolder", std::nullopt, kReadOnlyFolder, false}),
    [](const testing::TestParamInfo<PermissionCase>& test) { return test.param.label; });

struct LinkCase {
    std::string label;
    // Makes work/tkLib.dll a link that ends at shared/results.dat.
    void (*link)(TempDir& dir);
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.label;
}

const LinkCase kLinks[] = {
    {"Relative",
     [](TempDir& dir) { fs::create_symlink("../shared/results.dat", dir / "work/tkLib.dll"); },
     true},
    {"Absolute",
     [](TempDir& dir) { fs::create_symlink(dir / "shared/results.dat", dir / "work/tkLib.dll"); },
     true},
    {"LinkToALink",
     [](TempDir& dir) {
         fs::create_symlink("../shared/results.dat", dir / "work/next");
         fs::create_symlink("next", dir / "work/tkLib.dll");
     },
     true},
    {"Dangling",
     [](TempDir& dir) { fs::create_symlink("../shared/results.dat", dir / "work/tkLib.dll"); },
     false},
};

class ResultsFileLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(ResultsFileLinkTest, WritesThroughTheLinkToItsTarget) {
    TempDir dir;
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "shared");
    if (GetParam().targetExists) {
        dir.write("shared/results.dat", oldRecords(1, 9));
    }
    GetParam().link(dir);
    const fs::path linkText = fs::read_symlink(dir / "work/tkLib.dll");

    const ResultsFileStatus status =
        AppendExamResult(dir / "work/tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("shared/results.dat"),
              (GetParam().targetExists ? oldRecords(1, 9) : "") + kNew);
    ASSERT_TRUE(fs::is_symlink(dir / "work/tkLib.dll"));
    EXPECT_EQ(fs::read_symlink(dir / "work/tkLib.dll"), linkText);
    EXPECT_THAT(folderEntries(dir / "shared"), testing::ElementsAre("results.dat"));
    EXPECT_EQ(folderEntries(dir / "work").size(), GetParam().label == "LinkToALink" ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, ResultsFileLinkTest, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& test) {
                             return test.param.label;
                         });

TEST(ResultsFileKeepsTest, BothNamesOfAHardLinkedFileSeeTheResult) {
    TempDir dir;
    dir.write("shared.dat", oldRecords(1, 10));
    fs::create_hard_link(dir / "shared.dat", dir / "tkLib.dll");

    const ResultsFileStatus status =
        AppendExamResult(dir / "tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("shared.dat"), oldRecords(2, 10) + kNew);
    EXPECT_TRUE(fs::equivalent(dir / "shared.dat", dir / "tkLib.dll"));
    EXPECT_EQ(fs::hard_link_count(dir / "tkLib.dll"), 2u);
}

class ResultsFileModeTest : public testing::TestWithParam<fs::perms> {};

TEST_P(ResultsFileModeTest, IsKept) {
    TempDir dir;
    dir.write("tkLib.dll", oldRecords(1, 3));
    fs::permissions(dir / "tkLib.dll", GetParam());

    const ResultsFileStatus status =
        AppendExamResult(dir / "tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 3) + kNew);
    EXPECT_EQ(permsOf(dir / "tkLib.dll"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, ResultsFileModeTest,
                         testing::Values(fs::perms(0600), fs::perms(0640), fs::perms(0604),
                                         fs::perms(0660), fs::perms(0664)),
                         [](const testing::TestParamInfo<fs::perms>& test) {
                             char octal[8];
                             std::snprintf(octal, sizeof octal, "%04o",
                                           static_cast<unsigned>(test.param));
                             return std::string("Mode") + octal;
                         });

// 2 GiB that take no room on the disk: ten records, then a hole. Only what is shown is read, so
// the read needs no more than a few megabytes, however long the file.
TEST(ReadExamResultsFileTest, AHugeFileIsReadWithinLittleMemory) {
    if (const char* reason = memoryLimitUnavailable()) {
        GTEST_SKIP() << reason;
    }
    TempDir dir;
    const fs::path file = dir.write("tkLib.dll", oldRecords(1, 10));
    fs::resize_file(file, std::uintmax_t{2} << 30);

    const std::string result = runWithin(std::size_t{16} << 20, [&] {
        const ResultsFileContents contents = ReadExamResults(file, CodePage(1252));
        return contents.error + "|" + std::to_string(contents.records.size()) + "|" +
               (contents.records.empty() ? "" : contents.records.back().NameText);
    });

    EXPECT_EQ(result, "|10|Old pupil 10");
}

// ---- Files that are no plain file, and other users' files in a shared folder -------------

// A pipe would make a read wait for a writer for good: both refuse it at once, the program's
// usual way. Run in a child that an alarm ends, so a wait fails the test instead of hanging it.
TEST(ResultsFileOddFileTest, APipeInTheFilesPlaceIsRefusedWithoutWaiting) {
    TempDir dir;
    const fs::path file = dir / "tkLib.dll";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

    const std::string errors = runInChild([&] {
        ::alarm(20);
        const ResultsFileStatus append =
            AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));
        const ResultsFileContents read = ReadExamResults(file, CodePage(1252));
        return "append: " + append.error + "\nread: " + read.error;
    });

    const std::string reason = file.string() + "\": Not a regular file";
    EXPECT_EQ(errors, "append: Cannot open the results file \"" + reason +
                          "\nread: Cannot open the results file \"" + reason);
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Another user's file in a shared folder such as /tmp is swapped for a link to one of the
// user's own files at the worst moment. Nothing may reach that file: the save goes to the file
// that was read or nowhere.
struct SwapCase {
    std::string label;
    bool hardLinked;   // written in place rather than replaced
    bool atTheRename;  // swapped just before the rename rather than just after the read
};

void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.label;
}

class ResultsFileSwapTest : public testing::TestWithParam<SwapCase> {};

TEST_P(ResultsFileSwapTest, NeverWritesThroughTheLinkSwappedIn) {
    const SwapCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(01777));
    const std::string chosen = "chosen bytes " + oldRecords(1, 9);
    const fs::path file = dir.write("shared/tkLib.dll", chosen);
    if (c.hardLinked) {
        fs::create_hard_link(file, dir / "shared/other name");
    }
    const fs::path victim = dir.write("home/.bashrc", "my own settings\n");
    const auto swap = [&] {
        fs::rename(file, dir / "shared/moved away");
        fs::create_symlink(victim, file);
    };
    ResultsFileSeams seams;
    if (c.atTheRename) {
        seams.save.beforeReplace = [&](const fs::path&) {
            swap();
            return true;
        };
    } else {
        seams.afterRead = swap;
    }

    const ResultsFileStatus status =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252), seams);

    EXPECT_EQ(dir.read("home/.bashrc"), "my own settings\n");
    EXPECT_THAT(status.error, HasSubstr("tkLib.dll"));
    EXPECT_THAT(status.error, HasSubstr("by another file while it was being saved"));
    EXPECT_TRUE(fs::is_symlink(file)) << "the link is left as it is";
    EXPECT_EQ(dir.read("shared/moved away"), chosen) << "the refused save changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Moments, ResultsFileSwapTest,
                         testing::Values(SwapCase{"AfterTheRead", false, false},
                                         SwapCase{"JustBeforeTheRename", false, true},
                                         SwapCase{"HardLinkedFileAfterTheRead", true, false}),
                         [](const testing::TestParamInfo<SwapCase>& test) {
                             return test.param.label;
                         });

// A link in a folder where everybody may write and only owners may delete (sticky, as /tmp) is
// followed only when it is the user's own or the folder owner's, as the kernel's
// protected_symlinks rule does; otherwise anyone could point the user's results at any file.
TEST(ResultsFileSharedFolderTest, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    const auto other = ActingUser::find();
    if (::geteuid() != 0 || !other) {
        GTEST_SKIP() << "only root can make a link that belongs to another user; "
                        "LinkFollowRuleTest shows the rule itself and "
                        "TheUsersOwnLinkInAStickyFolderIsFollowed the allowed side without root";
    }
    TempDir dir;
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(01777));
    const fs::path victim = dir.write("home/.bashrc", "my own settings\n");
    fs::create_symlink(victim, dir / "shared/tkLib.dll");
    other->own(dir / "shared/tkLib.dll");

    const ResultsFileStatus status =
        AppendExamResult(dir / "shared/tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    EXPECT_THAT(status.error, HasSubstr("tkLib.dll"));
    EXPECT_THAT(status.error, HasSubstr(reasonText(std::errc::permission_denied)));
    EXPECT_EQ(dir.read("home/.bashrc"), "my own settings\n");
    EXPECT_TRUE(fs::is_symlink(dir / "shared/tkLib.dll"));
}

TEST(ResultsFileSharedFolderTest, TheUsersOwnLinkInAStickyFolderIsFollowed) {
    TempDir dir;
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(01777));
    dir.write("home/results.dat", oldRecords(1, 9));
    fs::create_symlink(dir / "home/results.dat", dir / "shared/tkLib.dll");

    const ResultsFileStatus status =
        AppendExamResult(dir / "shared/tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("home/results.dat"), oldRecords(1, 9) + kNew);
    EXPECT_TRUE(fs::is_symlink(dir / "shared/tkLib.dll"));
}

TEST(ResultsFileKeepsTest, OwnerAndGroupWhenRootSavesAnotherUsersFile) {
    const auto user = ActingUser::find();
    if (::geteuid() != 0 || !user) {
        GTEST_SKIP() << "only root can save a file that belongs to another user without "
                        "writing it in place; GroupOfAnotherOfTheUsersGroupsIsKept shows the "
                        "group kept without root where the user has a second group";
    }
    TempDir dir;
    dir.write("tkLib.dll", oldRecords(1, 3));
    user->own(dir / "tkLib.dll");

    const ResultsFileStatus status =
        AppendExamResult(dir / "tkLib.dll", "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 3) + kNew);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "tkLib.dll").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, user->uid());
    EXPECT_EQ(info.st_gid, user->gid());
}

// Any user may give a file to another of the groups they belong to, so the group the file had is
// kept without root too.
TEST(ResultsFileKeepsTest, GroupOfAnotherOfTheUsersGroupsIsKept) {
    std::optional<gid_t> other;
    if (::geteuid() == 0) {
        other = ::getegid() + 1;
    } else {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<std::size_t>(
            std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (const gid_t group : groups) {
            if (group != ::getegid()) {
                other = group;
            }
        }
    }
    if (!other) {
        GTEST_SKIP() << "the user running the tests belongs to no second group to give the file "
                        "to; run them as root or as a user with a second group";
    }
    TempDir dir;
    const fs::path file = dir.write("tkLib.dll", oldRecords(1, 3));
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), *other), 0);

    const ResultsFileStatus status =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 3) + kNew);
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, *other);
}

// A save killed after writing its temporary file leaves that file; the next save clears it.
TEST(ResultsFileReplaceTest, TemporaryFileLeftByACrashIsRemovedAtTheNextSave) {
    TempDir dir;
    const fs::path file = dir / "tkLib.dll";
    dir.write("tkLib.dll", oldRecords(1, 9));
    const pid_t child = ::fork();
    if (child == 0) {
        AppendExamResult(file, "Lost", "5", 5, "11.12.2023", CodePage(1252),
                         beforeReplace([](const fs::path&) -> bool { ::_exit(0); }));
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(folderEntries(dir.path()).size(), 2u) << "the crash leaves its temporary file";

    const ResultsFileStatus saved =
        AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252));

    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(dir.read("tkLib.dll"), oldRecords(1, 9) + kNew);
    EXPECT_THAT(folderEntries(dir.path()), testing::ElementsAre("tkLib.dll"));
}

#endif

}  // namespace

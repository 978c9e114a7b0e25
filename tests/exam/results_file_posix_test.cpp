// The results file on POSIX systems: what the exam's end shows of a file the user may not write
// or that is no plain file, a link under the old temporary name, and a huge file read.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "exam/results_file.h"
#include "exam/results_file_testing.h"
#include "platform/code_page.h"
#include "platform/data_file.h"
#include "platform/memory_limit.h"
#include "support/acting_user.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace results_file_testing;

const PlantedCase kPlantedLinks[] = {{"LinkToAnotherFile",
                                      [](TempDir& dir) {
                                          dir.write("victim.txt", "my notes");
                                          fs::create_symlink("victim.txt", dir / "tkLib.dll.tmp");
                                      },
                                      [](TempDir& dir) {
                                          EXPECT_EQ(dir.read("victim.txt"), "my notes");
                                          EXPECT_TRUE(fs::is_symlink(dir / "tkLib.dll.tmp"));
                                      }}};

INSTANTIATE_TEST_SUITE_P(OldTemporaryLink, PlantedNameTest, testing::ValuesIn(kPlantedLinks),
                         [](const testing::TestParamInfo<PlantedCase>& test) {
                             return test.param.label;
                         });

// The file's name and the system's reason, and the file stays as it was.
TEST(ResultsFileOddFileTest, AReadOnlyFileIsReportedWithItsNameAndTheReason) {
    const auto user = ActingUser::find();
    if (!user) {
        GTEST_SKIP() << ActingUser::kSkipReason;
    }
    TempDir dir;
    const fs::path file = dir.write("class/tkLib.dll", oldRecords(1, 9));
    user->own(dir / "class");
    user->own(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const std::string error = user->run([&] {
        return AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252)).error;
    });

    EXPECT_EQ(error, "Cannot open the results file \"" + file.string() +
                         "\": " + reasonText(std::errc::permission_denied));
    EXPECT_EQ(dir.read("class/tkLib.dll"), oldRecords(1, 9));
}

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

// Saving a result must write the whole file again: one a fault made gigabytes long is refused
// unread, in little memory, with the file's name and why; it stays as it was, still shown.
TEST(AppendExamResultFileTest, AFileOfGigabytesIsRefusedWithinLittleMemory) {
    if (const char* reason = memoryLimitUnavailable()) {
        GTEST_SKIP() << reason;
    }
    TempDir dir;
    const fs::path file = dir.write("tkLib.dll", oldRecords(1, 10));
    const std::uintmax_t size = std::uintmax_t{2} << 30;
    fs::resize_file(file, size);

    const std::string error = runWithin(std::size_t{16} << 20, [&] {
        return AppendExamResult(file, "Pupil", "5", 5, "11.12.2023", CodePage(1252)).error;
    });

    EXPECT_EQ(error, "Cannot read the results file \"" + file.string() +
                         "\": " + make_error_code(DataFileError::TooBig).message());
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    const ResultsFileContents shown = ReadExamResults(file, CodePage(1252));
    ASSERT_EQ(shown.records.size(), kShownResults);
    EXPECT_EQ(shown.records.back().NameText, "Old pupil 10");
}

}  // namespace

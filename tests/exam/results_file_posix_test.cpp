// The results file on POSIX systems: what a plain write keeps (links, mode, owner), where it
// can write, odd files, swaps under the name, shared folders and crashes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "exam/results_file.h"
#include "exam/results_file_testing.h"
#include "platform/code_page.h"
#include "platform/memory_limit.h"
#include "support/acting_user.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace results_file_testing {

const std::errc kPathThroughAPlainFile = std::errc::not_a_directory;
const std::errc kFolderOpenedAsAFile = std::errc::is_a_directory;

}  // namespace results_file_testing

namespace {

namespace fs = std::filesystem;
using namespace results_file_testing;
using testing::HasSubstr;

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

}  // namespace

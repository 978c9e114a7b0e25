// Saving a data file on POSIX systems: modes and owners, locks on live temporary files, links
// in shared folders, pipes, and a disk that fills up.
#include "platform/data_file_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/data_file.h"
#include "platform/data_file_testing.h"
#include "support/acting_user.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace data_file_testing;

// Until it is complete, the new content of an existing file may be read by its owner only; the
// file's own mode comes just before the new file takes its place.
TEST(DataFileTest, TheTemporaryFileIsPrivateWhileItIsWritten) {
    TempDir dir;
    const fs::path file = dir.write("data", "old content");
    fs::permissions(file, fs::perms(0644));
    const mode_t oldMask = ::umask(0);
    const auto modeOf = [](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        return info.st_mode & 07777;
    };
    mode_t whileWritten = 0;
    mode_t beforeRename = 0;
    ReplaceOptions options;
    options.writer = [&](int fd, std::string_view bytes) {
        whileWritten = modeOf(fd);
        return writeAllBytes(fd, bytes);
    };
    options.beforeReplace = [&](const fs::path& temp) {
        beforeRename = fs::status(temp).permissions() == fs::perms(0644) ? 0644 : 0;
        return true;
    };

    const auto failure = save(file, "new content", options);

    ::umask(oldMask);
    ASSERT_EQ(describe(failure), "saved");
    EXPECT_EQ(whileWritten, 0600u);
    EXPECT_EQ(beforeRename, 0644u);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
}

TEST(DataFileTest, ASaveStillRunningKeepsItsTemporaryFile) {
    TempDir dir;
    const fs::path file = dir / "data";
    dir.write("data", "old content");
    const fs::path live = dir.write(leftoverName(file, "Live00"), "being written");
    const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(describe(save(file, "new content")), "saved");

    EXPECT_EQ(dir.read(live.filename()), "being written");
    ::close(fd);
}

TEST(DataFileTest, ANewFileGetsTheModeAPlainCreateGives) {
    TempDir dir;
    const mode_t old = ::umask(027);

    const auto failure = save(dir / "data", "content");

    ::umask(old);
    ASSERT_EQ(describe(failure), "saved");
    EXPECT_EQ(fs::status(dir / "data").permissions(), fs::perms(0640));
}

struct RefusedCase {
    std::string label;
    void (*make)(TempDir& dir);  // makes dir/data
    std::error_code reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.label;
}

class DataFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// Refused at once with the system's reason, and nothing is made or changed.
TEST_P(DataFileRefusedTest, BeforeAnythingIsWritten) {
    TempDir dir;
    GetParam().make(dir);
    const std::vector<std::string> before = folderEntries(dir.path());

    const auto failure = save(dir / "data", "new content");

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::OpenTarget);
    EXPECT_EQ(failure->error, GetParam().reason);
    EXPECT_EQ(folderEntries(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DataFileRefusedTest,
    ::testing::Values(RefusedCase{"LinkLoop",
                                  [](TempDir& dir) {
                                      fs::create_symlink("loop", dir / "data");
                                      fs::create_symlink("data", dir / "loop");
                                  },
                                  make_error_code(std::errc::too_many_symbolic_link_levels)},
                      RefusedCase{"PipeWithoutAReader",
                                  [](TempDir& dir) {
                                      ASSERT_EQ(::mkfifo((dir / "data").c_str(), 0600), 0);
                                  },
                                  DataFileError::NotARegularFile}),
    [](const ::testing::TestParamInfo<RefusedCase>& test) { return test.param.label; });

// ---- Links in shared folders ---------------------------------------------------------------

struct LinkRuleCase {
    std::string label;
    uid_t linkOwner;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t user;
    bool followed;
};

void PrintTo(const LinkRuleCase& c, std::ostream* out) {
    *out << c.label;
}

class LinkFollowRuleTest : public ::testing::TestWithParam<LinkRuleCase> {};

// The kernel's protected_symlinks rule, which the save keeps even where the system does not.
// Needs no other user: the owners are plain numbers here.
TEST_P(LinkFollowRuleTest, FollowsAsTheKernelsProtectedLinksRule) {
    const LinkRuleCase& c = GetParam();
    EXPECT_EQ(mayFollowLink(c.linkOwner, c.folderOwner, c.folderMode, c.user), c.followed);
}

constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 2000;
constexpr uid_t kRoot = 0;

INSTANTIATE_TEST_SUITE_P(
    Folders, LinkFollowRuleTest,
    ::testing::Values(
        LinkRuleCase{"AnotherUsersLinkInAStickyWorldWritableFolder", kOther, kRoot, 041777, kUser,
                     false},
        LinkRuleCase{"AnotherUsersLinkThereFollowedByRoot", kOther, kUser, 041777, kRoot, false},
        LinkRuleCase{"TheUsersOwnLinkThere", kUser, kRoot, 041777, kUser, true},
        LinkRuleCase{"TheFolderOwnersLinkThere", kRoot, kRoot, 041777, kUser, true},
        LinkRuleCase{"AnotherUsersLinkInAWorldWritableFolderNotSticky", kOther, kRoot, 040777,
                     kUser, true},
        LinkRuleCase{"AnotherUsersLinkInAStickyGroupFolder", kOther, kRoot, 041775, kUser, true},
        LinkRuleCase{"AnotherUsersLinkInAPlainFolder", kOther, kOther, 040755, kUser, true}),
    [](const ::testing::TestParamInfo<LinkRuleCase>& test) { return test.param.label; });

struct OwnerCase {
    std::string label;
    uid_t fileOwner;
    uid_t user;
    bool renamed;
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.label;
}

class RenameKeepsOwnerTest : public ::testing::TestWithParam<OwnerCase> {};

// What sends another user's file to an in-place write, shown without root.
TEST_P(RenameKeepsOwnerTest, OnlyWhereTheOwnerStays) {
    EXPECT_EQ(renameKeepsOwner(GetParam().fileOwner, GetParam().user), GetParam().renamed);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RenameKeepsOwnerTest,
    ::testing::Values(OwnerCase{"TheUsersOwnFile", kUser, kUser, true},
                      OwnerCase{"AnotherUsersFile", kOther, kUser, false},
                      OwnerCase{"AnotherUsersFileSavedByRoot", kOther, kRoot, true}),
    [](const ::testing::TestParamInfo<OwnerCase>& test) { return test.param.label; });

// Written in place (hard links): the new content from the first byte, cut to its length.
TEST(DataFileTest, InPlaceWriteLeavesExactlyTheNewContent) {
    TempDir dir;
    dir.write("data", std::string(100, 'o'));
    fs::create_hard_link(dir / "data", dir / "other name");

    ASSERT_EQ(describe(save(dir / "data", "short")), "saved");

    EXPECT_EQ(dir.read("other name"), "short");
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data", "other name"));
}

TEST(DataFileTest, AFailedInPlaceWriteNamesTheFile) {
    TempDir dir;
    dir.write("data", "old content");
    fs::create_hard_link(dir / "data", dir / "other name");
    ReplaceOptions options;
    options.writer = [](int, std::string_view) { return EIO; };

    const auto failure = save(dir / "data", "new content", options);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::WriteInPlace);
    EXPECT_EQ(failure->error, std::errc::io_error);
    EXPECT_EQ(failure->file, dir / "data");
}

// A file may grow no further than its limit, as on a full disk: growing the file in place fails
// before a byte of it changes.
TEST(DataFileTest, InPlaceWriteThatCannotGrowTheFileChangesNothing) {
    TempDir dir;
    dir.write("data", "old content");
    fs::create_hard_link(dir / "data", dir / "other name");

    const std::string result = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return describe(save(dir / "data", std::string(200, 'n')));
    });

    EXPECT_THAT(result,
                ::testing::HasSubstr(std::make_error_code(std::errc::file_too_large).message()));
    EXPECT_EQ(dir.read("data"), "old content");
}

// Renaming would hand the file to whoever saves it; writing in place keeps its owner.
TEST(DataFileTest, AnotherUsersFileIsWrittenInPlace) {
    const auto user = ActingUser::find();
    if (::geteuid() != 0 || !user) {
        GTEST_SKIP() << "only root can make a file that belongs to another user; "
                        "RenameKeepsOwnerTest shows the rule that sends it to an in-place write "
                        "without root";
    }
    TempDir dir;
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all);
    const fs::path file = dir.write("shared/data", "old content");
    fs::permissions(file, fs::perms(0666));
    const auto inode = [](const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return std::pair(info.st_ino, info.st_uid);
    };
    const auto before = inode(file);

    const std::string result = user->run([&] { return describe(save(file, "new content")); });

    EXPECT_EQ(result, "saved");
    EXPECT_EQ(dir.read("shared/data"), "new content");
    EXPECT_EQ(inode(file), before);
    EXPECT_THAT(folderEntries(dir / "shared"), ::testing::ElementsAre("data"));
}

}  // namespace

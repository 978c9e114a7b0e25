// Saving a data file: whole or not at all, keeping what a plain write keeps, and cleaning up
// after saves that were killed.
#include "platform/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/acting_user.h"
#include "support/child_process.h"
#endif

namespace {

namespace fs = std::filesystem;

// Sorted, so the comparisons below do not depend on the order the directory is listed in.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How a save went, readably.
std::string describe(const std::optional<ReplaceFailure>& failure) {
    if (!failure) {
        return "saved";
    }
    // Holds the step number, the system message and the file name, so an ASSERT_EQ against "saved"
    // prints why a save failed.
    return "step " + std::to_string(static_cast<int>(failure->step)) + ": " +
           failure->error.message() + " (" + failure->file.filename().string() + ")";
}

std::string leftoverName(const fs::path& target, const std::string& suffix) {
    // A name of a temporary file the save of target could leave behind, given the suffix that
    // follows the prefix.
    return tempFileNamePrefix(target).string() + suffix;
}

TEST(AtomicFileTest, AFailedWriteOfTheTemporaryFileLeavesTheFileAsItWas) {
    TempDir dir;
    dir.write("data", "old content");
    ReplaceOptions options;
    // Writes three bytes, then reports ENOSPC, which the failure must carry as no_space_on_device.
    options.writer = [](int fd, std::string_view bytes) {
        writeAllBytes(fd, bytes.substr(0, 3));
        return ENOSPC;
    };

    const auto failure = replaceFileAtomically(dir / "data", "new content", options);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::WriteTemp);
    EXPECT_EQ(failure->error, std::errc::no_space_on_device);
    EXPECT_EQ(dir.read("data"), "old content");
    // The half-written temporary file must be gone; only the target remains.
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data"));
}

// A directory at the target path is refused at OpenTarget and left as it is.
TEST(AtomicFileTest, AFolderInTheFilesPlaceIsRefused) {
    TempDir dir;
    fs::create_directory(dir / "data");

    const auto failure = replaceFileAtomically(dir / "data", "new content");

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::OpenTarget);
    EXPECT_EQ(failure->file, dir / "data");
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data"));
}

// Files a killed save left behind go at the next save of the same file; nothing else does.
TEST(AtomicFileTest, RemovesItsOwnLeftoversOnly) {
    TempDir dir;
    const fs::path file = dir / "data";
    dir.write("data", "old content");
    // Six letters or digits after the prefix mark a leftover, and these are removed.
    const std::vector<std::string> leftovers = {
        leftoverName(file, "a1B2c3"), leftoverName(file, "ZZZZZZ"), leftoverName(file, "000000")};
    // Kept: a suffix one character short, one character long, one with a dot, the prefix of a
    // different file, and names outside the prefix.
    const std::vector<std::string> others = {leftoverName(file, "a1B2c"),
                                             leftoverName(file, "a1B2c3d"),
                                             leftoverName(file, "a1.2c3"),
                                             leftoverName(dir / "other", "a1B2c3"),
                                             "data.tmp",
                                             ".data.a1B2c3"};
    for (const std::string& name : leftovers) {
        dir.write(name, "half a save");
    }
    for (const std::string& name : others) {
        dir.write(name, "keep");
    }

    ASSERT_EQ(describe(replaceFileAtomically(file, "new content")), "saved");

    EXPECT_EQ(dir.read("data"), "new content");
    // The folder must end up holding the kept names plus the saved file, nothing more.
    std::vector<std::string> expected = others;
    expected.push_back("data");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(dir.path()), expected);
    for (const std::string& name : others) {
        EXPECT_EQ(dir.read(name), "keep") << name;
    }
}

// ---- The order of a save's steps, and who may read the new content ----------------------

struct StepCase {
    // Names the case in test output through PrintTo and in the test's name.
    std::string label;
    void (*make)(TempDir& dir);  // dir/data before the save, if any
    std::vector<SaveStep> steps;
};

// Lets gtest print a case by its label instead of its bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.label;
}

class AtomicFileStepTest : public ::testing::TestWithParam<StepCase> {};

// The content is on the disk before it takes the file's place, and the rename is on the disk
// before the save counts as done; otherwise a power cut could leave an empty or an old file.
TEST_P(AtomicFileStepTest, ReachTheDiskInOrder) {
    TempDir dir;
    GetParam().make(dir);
    std::vector<SaveStep> steps;
    ReplaceOptions options;
    // Records each step the save reports, in order.
    options.onStep = [&](SaveStep step) { steps.push_back(step); };

    ASSERT_EQ(describe(replaceFileAtomically(dir / "data", "new content", options)), "saved");

    EXPECT_EQ(steps, GetParam().steps);
    EXPECT_EQ(dir.read("data"), "new content");
}

// The order of steps for a save that replaces the file by renaming.
const std::vector<SaveStep> kReplaced = {SaveStep::Write, SaveStep::Sync, SaveStep::Rename,
                                         SaveStep::SyncFolder};

INSTANTIATE_TEST_SUITE_P(
    Files, AtomicFileStepTest,
    ::testing::Values(StepCase{"ExistingFile", [](TempDir& dir) { dir.write("data", "old"); },
                               kReplaced},
                      StepCase{"NewFile", [](TempDir&) {}, kReplaced},
                      StepCase{"HardLinkedFileInPlace",
                               [](TempDir& dir) {
                                   dir.write("data", "old");
                                   // Gives the file a second name, so it has two links.
                                   fs::create_hard_link(dir / "data", dir / "other name");
                               },
                               {SaveStep::Write, SaveStep::Sync}}),
    [](const ::testing::TestParamInfo<StepCase>& test) { return test.param.label; });

#ifndef _WIN32

// Until it is complete, the new content of an existing file may be read by its owner only; the
// file's own mode comes just before the new file takes its place.
TEST(AtomicFileTest, TheTemporaryFileIsPrivateWhileItIsWritten) {
    TempDir dir;
    const fs::path file = dir.write("data", "old content");
    fs::permissions(file, fs::perms(0644));
    // With a zero mask, the 0600 and 0644 observed come from the save itself, not from the
    // process's mask.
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
        // Records 0644 only if the temporary file already has the target's mode when the replace
        // is about to happen.
        beforeRename = fs::status(temp).permissions() == fs::perms(0644) ? 0644 : 0;
        return true;
    };

    const auto failure = replaceFileAtomically(file, "new content", options);

    ::umask(oldMask);
    ASSERT_EQ(describe(failure), "saved");
    EXPECT_EQ(whileWritten, 0600u);
    EXPECT_EQ(beforeRename, 0644u);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
}

// A leftover-named file held under an exclusive flock counts as a save still running, so it must
// survive the cleanup.
TEST(AtomicFileTest, ASaveStillRunningKeepsItsTemporaryFile) {
    TempDir dir;
    const fs::path file = dir / "data";
    dir.write("data", "old content");
    const fs::path live = dir.write(leftoverName(file, "Live00"), "being written");
    const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(describe(replaceFileAtomically(file, "new content")), "saved");

    EXPECT_EQ(dir.read(live.filename()), "being written");
    ::close(fd);
}

TEST(AtomicFileTest, ANewFileGetsTheModeAPlainCreateGives) {
    TempDir dir;
    // A plain create with mode 0666 under mask 027 gives 0666 & ~027 = 0640.
    const mode_t old = ::umask(027);

    const auto failure = replaceFileAtomically(dir / "data", "content");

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

class AtomicFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// Refused at once with the system's reason, and nothing is made or changed.
TEST_P(AtomicFileRefusedTest, BeforeAnythingIsWritten) {
    TempDir dir;
    GetParam().make(dir);
    const std::vector<std::string> before = folderEntries(dir.path());

    const auto failure = replaceFileAtomically(dir / "data", "new content");

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::OpenTarget);
    EXPECT_EQ(failure->error, GetParam().reason);
    EXPECT_EQ(folderEntries(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileRefusedTest,
    ::testing::Values(RefusedCase{"LinkLoop",
                                  [](TempDir& dir) {
                                      // data points to loop and loop points back to data, so
                                      // resolving either fails with too many link levels.
                                      fs::create_symlink("loop", dir / "data");
                                      fs::create_symlink("data", dir / "loop");
                                  },
                                  make_error_code(std::errc::too_many_symbolic_link_levels)},
                      RefusedCase{"PipeWithoutAReader",
                                  [](TempDir& dir) {
                                      // A FIFO at the target's place. The save must report
                                      // NotARegularFile at OpenTarget.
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

// The mode 041777 is a sticky, world-writable folder. There a link is refused when its owner is
// neither the user nor the folder's owner, and the second case shows that root is not exempt.
// Dropping the sticky bit (040777) or world-write (041775) lets the link be followed.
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
    // A rename keeps the owner when the file is the user's own or the user is root; otherwise the
    // save must write in place.
    EXPECT_EQ(renameKeepsOwner(GetParam().fileOwner, GetParam().user), GetParam().renamed);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RenameKeepsOwnerTest,
    ::testing::Values(OwnerCase{"TheUsersOwnFile", kUser, kUser, true},
                      OwnerCase{"AnotherUsersFile", kOther, kUser, false},
                      OwnerCase{"AnotherUsersFileSavedByRoot", kOther, kRoot, true}),
    [](const ::testing::TestParamInfo<OwnerCase>& test) { return test.param.label; });

// Written in place (hard links): the new content from the first byte, cut to its length.
TEST(AtomicFileTest, InPlaceWriteLeavesExactlyTheNewContent) {
    TempDir dir;
    dir.write("data", std::string(100, 'o'));
    fs::create_hard_link(dir / "data", dir / "other name");

    ASSERT_EQ(describe(replaceFileAtomically(dir / "data", "short")), "saved");

    // The 100-byte file read through its other name must now hold exactly the five new bytes, so
    // the tail was cut.
    EXPECT_EQ(dir.read("other name"), "short");
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data", "other name"));
}

TEST(AtomicFileTest, AFailedInPlaceWriteNamesTheFile) {
    TempDir dir;
    dir.write("data", "old content");
    fs::create_hard_link(dir / "data", dir / "other name");
    ReplaceOptions options;
    // Fails at once with EIO, without writing anything.
    options.writer = [](int, std::string_view) { return EIO; };

    const auto failure = replaceFileAtomically(dir / "data", "new content", options);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::WriteInPlace);
    EXPECT_EQ(failure->error, std::errc::io_error);
    EXPECT_EQ(failure->file, dir / "data");
}

// A file may grow no further than its limit, as on a full disk: growing the file in place fails
// before a byte of it changes.
TEST(AtomicFileTest, InPlaceWriteThatCannotGrowTheFileChangesNothing) {
    TempDir dir;
    dir.write("data", "old content");
    fs::create_hard_link(dir / "data", dir / "other name");

    // The file size limit is set in a child process so it cannot affect the test runner. Ignoring
    // SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the child.
    const std::string result = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64-byte limit, against 200 bytes of new content and an 11-byte old file.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return describe(replaceFileAtomically(dir / "data", std::string(200, 'n')));
    });

    EXPECT_THAT(result,
                ::testing::HasSubstr(std::make_error_code(std::errc::file_too_large).message()));
    EXPECT_EQ(dir.read("data"), "old content");
}

// Renaming would hand the file to whoever saves it; writing in place keeps its owner.
TEST(AtomicFileTest, AnotherUsersFileIsWrittenInPlace) {
    // Needs both root and another user to act as. Otherwise the test is skipped.
    const auto user = ActingUser::find();
    if (::geteuid() != 0 || !user) {
        GTEST_SKIP() << "only root can make a file that belongs to another user; "
                        "RenameKeepsOwnerTest shows the rule that sends it to an in-place write "
                        "without root";
    }
    TempDir dir;
    fs::create_directory(dir / "shared");
    // The shared folder is open to all and the file is 0666, so the other user can write the file
    // but does not own it.
    fs::permissions(dir / "shared", fs::perms::all);
    const fs::path file = dir.write("shared/data", "old content");
    fs::permissions(file, fs::perms(0666));
    // The inode number and owner. If both are the same after the save, the file was written in
    // place and not replaced.
    const auto inode = [](const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return std::pair(info.st_ino, info.st_uid);
    };
    const auto before = inode(file);

    const std::string result =
        user->run([&] { return describe(replaceFileAtomically(file, "new content")); });

    EXPECT_EQ(result, "saved");
    EXPECT_EQ(dir.read("shared/data"), "new content");
    EXPECT_EQ(inode(file), before);
    EXPECT_THAT(folderEntries(dir / "shared"), ::testing::ElementsAre("data"));
}

#endif

}  // namespace

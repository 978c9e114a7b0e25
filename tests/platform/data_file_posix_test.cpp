// Saving a data file on POSIX systems: links, modes and owners, where a plain write could write,
// other users, saves killed half-way, and files swapped under the name.
#include "platform/data_file_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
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
using ::testing::ElementsAre;

// lstat rather than stat, so owner, group and mode describe a link itself and not what it ends at.
struct stat statOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// Until it is complete, the new content of an existing file may be read by its owner only; the
// file's own mode comes just before the new file takes its place.
TEST(DataFileTest, TheTemporaryFileIsPrivateWhileItIsWritten) {
    TempDir dir;
    const fs::path file = dir.write("data", "old content");
    fs::permissions(file, fs::perms(0644));
    // With umask 0, a mode other than 0600 seen while writing can only come from the save itself;
    // the mask cannot have narrowed it into 0600.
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
        // The writer hook is handed the temporary file's descriptor, so fstat here sees the
        // temporary file's mode while its content is written.
        whileWritten = modeOf(fd);
        return writeAllBytes(fd, bytes);
    };
    options.beforeReplace = [&](const fs::path& temp) {
        // Records 0644 only if the temporary file already carries the file's own mode at the last
        // moment before it takes the file's place. Returning true lets the save go on.
        beforeRename = fs::status(temp).permissions() == fs::perms(0644) ? 0644 : 0;
        return true;
    };

    const auto failure = save(file, "new content", options);

    ::umask(oldMask);
    ASSERT_EQ(describe(failure), "saved");
    // 0600 while written, even though the file itself is 0644 and no umask narrows it.
    EXPECT_EQ(whileWritten, 0600u);
    EXPECT_EQ(beforeRename, 0644u);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
}

// ---- Links ---------------------------------------------------------------------------------

// work/data is made a link that ends at shared/data, whose old content is "old content" when
// targetExists; the save goes to shared/data, and every link stays as it was.
Guarantee writtenThrough(std::string label, void (*link)(const TempDir& dir),
                         bool targetExists = true) {
    // A Guarantee has four parts in this order: a label, a setup that shapes scene.dir and
    // scene.target, the expected outcome text, and checks run after the save.
    return {std::move(label),
            [link, targetExists](SaveScene& scene) {
                // Both folders are made before link runs, because every link function writes into
                // work/.
                fs::create_directories(scene.dir / "work");
                fs::create_directories(scene.dir / "shared");
                // Without the target, the link dangles, and the save must create shared/data
                // through it.
                if (targetExists) {
                    scene.dir.write("shared/data", "old content");
                }
                link(scene.dir);
                scene.target = scene.dir / "work/data";
            },
            "saved",
            [](const SaveScene& scene) {
                EXPECT_EQ(scene.dir.read("shared/data"), kNewContent);
                ASSERT_TRUE(fs::is_symlink(scene.dir / "work/data"));
                // The link still resolving to shared/data shows that it was written through, not
                // replaced by a regular file.
                EXPECT_TRUE(fs::equivalent(scene.dir / "work/data", scene.dir / "shared/data"));
                // shared/ holds only data, so no temporary file is left beside the target.
                EXPECT_THAT(folderEntries(scene.dir / "shared"), ElementsAre("data"));
                // Each entry in work/ must still be a link: in "LinkToALink" both next and data.
                // So no link in the chain was replaced, and no temporary file landed in work/.
                for (const std::string& name : folderEntries(scene.dir / "work")) {
                    EXPECT_TRUE(fs::is_symlink(scene.dir / "work" / name)) << name;
                }
            }};
}

// A folder where everybody may write and only owners may delete, as /tmp.
void makeSticky(const fs::path& folder) {
    // 01777 is the sticky bit plus read, write and search for owner, group and others.
    fs::permissions(folder, fs::perms(01777));
}

const Guarantee kLinks[] = {
    writtenThrough(
        "Relative",
        [](const TempDir& dir) { fs::create_symlink("../shared/data", dir / "work/data"); }),
    writtenThrough(
        "Absolute",
        [](const TempDir& dir) { fs::create_symlink(dir / "shared/data", dir / "work/data"); }),
    writtenThrough("LinkToALink",
                   [](const TempDir& dir) {
                       fs::create_symlink("../shared/data", dir / "work/next");
                       fs::create_symlink("next", dir / "work/data");
                   }),
    writtenThrough(
        "DanglingMakesItsTarget",
        [](const TempDir& dir) { fs::create_symlink("../shared/data", dir / "work/data"); }, false),
    writtenThrough("TheUsersOwnLinkInAStickyFolder",
                   [](const TempDir& dir) {
                       makeSticky(dir / "work");
                       fs::create_symlink(dir / "shared/data", dir / "work/data");
                   }),
    // The kernel's protected_symlinks rule: otherwise anyone could point the user's saves at any
    // of the user's files.
    {"AnotherUsersLinkInAStickyFolderIsNotFollowed",
     [](SaveScene& scene) {
         // A second user is needed to own the link, and only root can hand it over; otherwise the
         // case is marked skipped and makes nothing.
         const auto other = ActingUser::find();
         if (::geteuid() != 0 || !other) {
             scene.skipped =
                 "only root can make a link that belongs to another user; LinkFollowRuleTest "
                 "shows the rule itself and TheUsersOwnLinkInAStickyFolder the allowed side";
             return;
         }
         scene.dir.write("shared/data", "old content");
         fs::create_directory(scene.dir / "work");
         makeSticky(scene.dir / "work");
         fs::create_symlink(scene.dir / "shared/data", scene.dir / "work/data");
         // The link now belongs to another user inside a sticky, world-writable folder, the one
         // combination the rule refuses.
         other->own(scene.dir / "work/data");
         scene.target = scene.dir / "work/data";
     },
     failedAt(ReplaceStep::OpenTarget, make_error_code(std::errc::permission_denied), "work/data"),
     [](const SaveScene& scene) {
         // The refusal comes at OpenTarget, before anything is written. So shared/data keeps its
         // content, the link stays, and no temporary file is left in work/.
         EXPECT_EQ(scene.dir.read("shared/data"), "old content");
         EXPECT_TRUE(fs::is_symlink(scene.dir / "work/data"));
         EXPECT_THAT(folderEntries(scene.dir / "work"), ElementsAre("data"));
     }},
    {"LoopIsRefused",
     [](SaveScene& scene) {
         // data and loop point at each other, so resolving data never ends. scene.target keeps its
         // default, the folder's "data".
         fs::create_symlink("loop", scene.dir / "data");
         fs::create_symlink("data", scene.dir / "loop");
     },
     failedAt(ReplaceStep::OpenTarget, make_error_code(std::errc::too_many_symbolic_link_levels),
              "data"),
     [](const SaveScene& scene) {
         EXPECT_TRUE(fs::is_symlink(scene.dir / "data"));
         // Both links remain, and no temporary file was made beside them.
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data", "loop"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Links, DataFileGuaranteeTest, ::testing::ValuesIn(kLinks), guaranteeLabel);

// A pipe would make the open wait for a writer for good: refused at once.
const Guarantee kNotAFile[] = {
    {"PipeWithoutAReader",
     [](SaveScene& scene) { ASSERT_EQ(::mkfifo(scene.target.c_str(), 0600), 0); },
     failedAt(ReplaceStep::OpenTarget, DataFileError::NotARegularFile, "data"),
     [](const SaveScene& scene) {
         // The fifo stays a fifo: the refused save neither opened it for writing nor replaced it
         // with a regular file.
         EXPECT_TRUE(fs::is_fifo(scene.target));
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data"));
     }},
};

INSTANTIATE_TEST_SUITE_P(NotAFile, DataFileGuaranteeTest, ::testing::ValuesIn(kNotAFile),
                         guaranteeLabel);

// ---- Modes, owners, and where a plain write could write -----------------------------------

std::string octal(fs::perms mode) {
    char text[8];
    // "%04o" gives four octal digits with leading zeros: perms 0644 gives "0644". Comparing these
    // strings makes a failure print both modes in octal.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

Guarantee modeKept(fs::perms mode) {
    // Labels come out as "Mode0600", "Mode0644" and so on.
    return {"Mode" + octal(mode),
            [mode](SaveScene& scene) {
                scene.dir.write("data", "old content");
                fs::permissions(scene.target, mode);
            },
            "saved",
            [mode](const SaveScene& scene) {
                EXPECT_EQ(scene.dir.read("data"), kNewContent);
                // The file must keep exactly the mode it had. So neither the temporary file's
                // private 0600 nor the process umask may reach the saved file.
                EXPECT_EQ(octal(fs::symlink_status(scene.target).permissions()), octal(mode));
                EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data"));
            }};
}

const Guarantee kModes[] = {
    modeKept(fs::perms(0600)),
    modeKept(fs::perms(0604)),
    modeKept(fs::perms(0640)),
    modeKept(fs::perms(0644)),
    modeKept(fs::perms(0660)),
    modeKept(fs::perms(0664)),
    {"NewFileAsAPlainCreateMakesIt",
     [](SaveScene& scene) {
         // With no file at scene.target yet, the save runs under umask 027 and the old mask is
         // restored afterwards. A plain create asking 0666 would give 0666 & ~027 = 0640, which
         // the check expects.
         scene.saver = [](const SaveScene::Save& save) {
             const mode_t old = ::umask(027);
             const std::string outcome = save();
             ::umask(old);
             return outcome;
         };
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(octal(fs::status(scene.target).permissions()), "0640");
     }},
};

INSTANTIATE_TEST_SUITE_P(Modes, DataFileGuaranteeTest, ::testing::ValuesIn(kModes), guaranteeLabel);

// 0555: everyone may list and enter, nobody may add or remove entries.
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
// 0755: only the owner may add or remove entries.
constexpr fs::perms kWritableFolder = kReadOnlyFolder | fs::perms::owner_write;
// 0444 for the read-only file; kWritableFile below is 0644.
constexpr fs::perms kReadOnlyFile =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kWritableFile = kReadOnlyFile | fs::perms::owner_write;

// Saved, by a user whom permissions bind, wherever writing the file itself would work, even when
// the folder takes no new file; otherwise nothing changes. fileMode: none for no file.
Guarantee plainWriteWould(std::string label, std::optional<fs::perms> fileMode,
                          fs::perms folderMode, std::string outcome) {
    // Any outcome other than "saved" means that nothing may change, and the checks below depend on
    // that split.
    const bool saved = outcome == "saved";
    return {
        std::move(label),
        [fileMode, folderMode](SaveScene& scene) {
            const auto user = ActingUser::find();
            if (!user) {
                scene.skipped = ActingUser::kSkipReason;
                return;
            }
            const fs::path folder = scene.dir / "class";
            fs::create_directory(folder);
            // The folder and the file are handed to the acting user, so owner permissions are the
            // ones that bind that user.
            user->own(folder);
            scene.target = folder / "data";
            if (fileMode) {
                scene.dir.write("class/data", "old content");
                user->own(scene.target);
                fs::permissions(scene.target, *fileMode);
            }
            // The folder's mode is set last, after the file has already been made inside it.
            fs::permissions(folder, folderMode);
            // Each save runs as that user, so the modes bind as they would for that user and not
            // for the root that may be running the tests.
            scene.saver = [user = *user](const SaveScene::Save& save) { return user.run(save); };
        },
        std::move(outcome),
        [fileMode, saved](const SaveScene& scene) {
            // The expected content is the new content when saved, the old content when a file
            // existed, and otherwise the empty text that dir.read gives for the file never made.
            EXPECT_EQ(scene.dir.read("class/data"), saved      ? std::string(kNewContent)
                                                    : fileMode ? "old content"
                                                               : "");
            if (fileMode) {
                // A save that did happen kept the mode, and the folder holds only data, so no
                // temporary file was left.
                EXPECT_EQ(octal(fs::symlink_status(scene.target).permissions()), octal(*fileMode));
                EXPECT_THAT(folderEntries(scene.dir / "class"), ElementsAre("data"));
            } else {
                EXPECT_THAT(folderEntries(scene.dir / "class"), ::testing::IsEmpty());
            }
        }};
}

const std::error_code kDenied = make_error_code(std::errc::permission_denied);

// The outcomes follow a plain open for writing. A writable file saves even in a 0555 folder. A
// 0444 file fails at OpenTarget whatever the folder. With no file, the create in a 0555 folder
// fails at WriteInPlace.
const Guarantee kPermissions[] = {
    // No temporary file can be made beside it: written in place.
    plainWriteWould("WritableFileInReadOnlyFolder", kWritableFile, kReadOnlyFolder, "saved"),
    plainWriteWould("ReadOnlyFileInWritableFolder", kReadOnlyFile, kWritableFolder,
                    failedAt(ReplaceStep::OpenTarget, kDenied, "class/data")),
    plainWriteWould("ReadOnlyFileInReadOnlyFolder", kReadOnlyFile, kReadOnlyFolder,
                    failedAt(ReplaceStep::OpenTarget, kDenied, "class/data")),
    plainWriteWould("NoFileInReadOnlyFolder", std::nullopt, kReadOnlyFolder,
                    failedAt(ReplaceStep::WriteInPlace, kDenied, "class/data")),
};

INSTANTIATE_TEST_SUITE_P(Permissions, DataFileGuaranteeTest, ::testing::ValuesIn(kPermissions),
                         guaranteeLabel);

// A group the user belongs to besides the own one; root belongs to all.
std::optional<gid_t> secondGroup() {
    if (::geteuid() == 0) {
        // Root may give a file to any group, so any gid other than its own serves as the second
        // group.
        return ::getegid() + 1;
    }
    // getgroups(0, nullptr) returns the count. The second call fills the list, and its result
    // trims it. A negative result becomes 0 through max, which leaves an empty list.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (const gid_t group : groups) {
        // The supplementary list may hold the effective group itself, which does not count as a
        // second group.
        if (group != ::getegid()) {
            return group;
        }
    }
    return std::nullopt;
}

const char kNeedsRoot[] =
    "only root can make a file that belongs to another user; RenameKeepsOwnerTest shows the rule "
    "that decides how such a file is saved";

const Guarantee kOwners[] = {
    // Renaming would hand the file to whoever saves it.
    {"AnotherUsersFileIsWrittenInPlace",
     [](SaveScene& scene) {
         const auto user = ActingUser::find();
         if (::geteuid() != 0 || !user) {
             scene.skipped = kNeedsRoot;
             return;
         }
         fs::create_directory(scene.dir / "shared");
         // perms::all makes the folder 0777, so the other user could make a temporary file beside
         // the data. Replacing the file is possible, yet it is not what the save must do.
         fs::permissions(scene.dir / "shared", fs::perms::all);
         scene.target = scene.dir.write("shared/data", "old content");
         // 0666 lets the other user write the root-owned file itself, so writing in place is open
         // to them.
         fs::permissions(scene.target, fs::perms(0666));
         scene.saver = [user = *user](const SaveScene::Save& save) { return user.run(save); };
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("shared/data"), kNewContent);
         // The owner is still root, so the content went into the existing file instead of a new
         // file that would belong to the saver.
         EXPECT_EQ(statOf(scene.target).st_uid, 0u);
         EXPECT_THAT(folderEntries(scene.dir / "shared"), ElementsAre("data"));
     }},
    {"RootKeepsAnotherUsersOwnerAndGroup",
     [](SaveScene& scene) {
         const auto user = ActingUser::find();
         if (::geteuid() != 0 || !user) {
             scene.skipped =
                 "only root can save a file that belongs to another user without writing it in "
                 "place; AnotherOfTheUsersGroupsIsKept shows the group kept without root where the "
                 "user has a second group";
             return;
         }
         scene.dir.write("data", "old content");
         // The file, at scene.target's default path, is handed to the other user. The checks then
         // expect that user's uid and gid to survive root's save.
         user->own(scene.target);
     },
     "saved",
     [](const SaveScene& scene) {
         const auto user = ActingUser::find();
         ASSERT_TRUE(user.has_value());
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_EQ(statOf(scene.target).st_uid, user->uid());
         EXPECT_EQ(statOf(scene.target).st_gid, user->gid());
     }},
    // Any user may give a file to another of the groups they belong to.
    {"AnotherOfTheUsersGroupsIsKept",
     [](SaveScene& scene) {
         const std::optional<gid_t> group = secondGroup();
         if (!group) {
             scene.skipped =
                 "the user running the tests belongs to no second group to give the file to; run "
                 "them as root or as a user with a second group";
             return;
         }
         scene.dir.write("data", "old content");
         // chown with uid -1 leaves the owner as it is and changes only the group.
         ASSERT_EQ(::chown(scene.target.c_str(), static_cast<uid_t>(-1), *group), 0);
     },
     "saved",
     [](const SaveScene& scene) {
         // Asked again in the check, which gets only the scene. The same groups give the same
         // answer.
         const std::optional<gid_t> group = secondGroup();
         ASSERT_TRUE(group.has_value());
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_EQ(statOf(scene.target).st_gid, *group);
     }},
};

INSTANTIATE_TEST_SUITE_P(Owners, DataFileGuaranteeTest, ::testing::ValuesIn(kOwners),
                         guaranteeLabel);

// A file may grow no further than its limit, as on a full disk: growing the file in place fails
// before a byte of it changes.
const Guarantee kFileSizeLimit[] = {
    {"InPlaceWriteThatCannotGrowTheFileChangesNothing",
     [](SaveScene& scene) {
         // The second name makes the file hard-linked, which the save writes in place, as
         // HardLinkedFileAfterTheOpen below also expects. It also lets the check read the same
         // inode afterwards.
         scene.dir.write("data", "old");
         fs::create_hard_link(scene.target, scene.dir / "other name");
         scene.saver = [](const SaveScene::Save& save) {
             // The limit is set in a child process, so it does not bind the test process after
             // this case.
             return runInChild([&save] {
                 // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG
                 // instead of killing the child.
                 std::signal(SIGXFSZ, SIG_IGN);
                 // One byte short of the new content, so only the full new content cannot fit. The
                 // old three bytes are well under the limit.
                 const rlimit limit{kNewContent.size() - 1, kNewContent.size() - 1};
                 ::setrlimit(RLIMIT_FSIZE, &limit);
                 return save();
             });
         };
     },
     failedAt(ReplaceStep::WriteInPlace, make_error_code(std::errc::file_too_large), "data"),
     [](const SaveScene& scene) {
         // The other name still reads "old", so not even the first bytes of the file were
         // overwritten before the failure.
         EXPECT_EQ(scene.dir.read("other name"), "old");
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data", "other name"));
     }},
};

INSTANTIATE_TEST_SUITE_P(FileSizeLimit, DataFileGuaranteeTest, ::testing::ValuesIn(kFileSizeLimit),
                         guaranteeLabel);

// ---- Temporary files left behind, and everything else beside the file --------------------

// Saves in a child process that options kill half-way.
void killedSave(const fs::path& target, ReplaceOptions options) {
    // The save runs in a forked child, so the options' _exit calls end only the child.
    const pid_t child = ::fork();
    if (child == 0) {
        // Its outcome is ignored; "lost content" must never reach the file.
        save(target, "lost content", options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A save killed before its rename leaves its temporary file; the next save clears it.
const Guarantee kKilledSaves[] = {
    {"WhileWritingTheTemporaryFile",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         ReplaceOptions halfWay;
         halfWay.writer = [](int fd, std::string_view bytes) {
             // Only half of the bytes are written before the process dies, which leaves a partly
             // written temporary file.
             writeAllBytes(fd, bytes.substr(0, bytes.size() / 2));
             ::_exit(9);
             // Never reached; it only gives the lambda its int return type.
             return 0;
         };
         // Three killed saves in a row, each meant to clear the one before it, as the next
         // assertion checks.
         for (int kill = 0; kill < 3; ++kill) {
             killedSave(scene.target, halfWay);
         }
         // Each killed save cleared the one before it.
         ASSERT_EQ(folderEntries(scene.dir.path()).size(), 2u);
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data"));
     }},
    {"JustBeforeTheRename",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         ReplaceOptions atTheRename;
         // Dies at the last moment before the rename, leaving a complete temporary file beside an
         // unchanged data file.
         atTheRename.beforeReplace = [](const fs::path&) -> bool { ::_exit(0); };
         killedSave(scene.target, atTheRename);
         ASSERT_EQ(folderEntries(scene.dir.path()).size(), 2u);
         ASSERT_EQ(scene.dir.read("data"), "old content");
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data"));
     }},
};

INSTANTIATE_TEST_SUITE_P(KilledSaves, DataFileGuaranteeTest, ::testing::ValuesIn(kKilledSaves),
                         guaranteeLabel);

// Only the user's own plain files that no live save holds count as leftovers.
const Guarantee kBesideTheFile[] = {
    {"ALinkOfTheLeftoversNameAndItsTarget",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         scene.dir.write("victim.txt", "my notes");
         // A link that carries a leftover's name for scene.target and ends at a file of the user's
         // own. It is not a plain file, so it must not count as a leftover.
         fs::create_symlink("victim.txt", scene.dir / leftoverName(scene.target, "LinkAB"));
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         // The link itself stays, and its target keeps its content, so nothing was removed through
         // it.
         EXPECT_TRUE(fs::is_symlink(scene.dir / leftoverName(scene.target, "LinkAB")));
         EXPECT_EQ(scene.dir.read("victim.txt"), "my notes");
     }},
    {"AnotherUsersFileOfTheLeftoversName",
     [](SaveScene& scene) {
         const auto user = ActingUser::find();
         if (::geteuid() != 0 || !user) {
             scene.skipped =
                 "only root can make a file that belongs to another user, and nothing else shows "
                 "that one is left alone: every file a user makes is the user's own";
             return;
         }
         scene.dir.write("data", "old content");
         // Made by root and then handed to the other user, so it carries a leftover's name but is
         // not the saving user's own.
         user->own(scene.dir.write(leftoverName(scene.target, "Their5"), "theirs"));
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_EQ(scene.dir.read(leftoverName(scene.target, "Their5")), "theirs");
     }},
    {"TheTemporaryFileOfASaveStillRunning",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         const fs::path live =
             scene.dir.write(leftoverName(scene.target, "Live00"), "being written");
         scene.saver = [live](const SaveScene::Save& save) {
             // flock locks belong to the open file description. So the save's own open of this
             // file meets this lock even from the same process, and must take the file for a save
             // still running.
             const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
             if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                 // Reported as the outcome, so the case fails visibly instead of running the save
                 // without the lock.
                 return std::string("cannot hold the live save's lock");
             }
             const std::string outcome = save();
             ::close(fd);
             return outcome;
         };
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_EQ(scene.dir.read(leftoverName(scene.target, "Live00")), "being written");
     }},
};

INSTANTIATE_TEST_SUITE_P(BesideTheFile, DataFileGuaranteeTest, ::testing::ValuesIn(kBesideTheFile),
                         guaranteeLabel);

// ---- A link swapped in under the name ------------------------------------------------------

// The file in a shared folder such as /tmp is swapped for a link to one of the user's own files
// at the worst moment. Nothing may reach that file: the save goes to the file that was opened or
// nowhere, and the refused save changes nothing.
Guarantee linkSwappedIn(std::string label, bool hardLinked, bool atTheRename) {
    // A hard-linked file is written in place, so the swap is caught at WriteInPlace; otherwise it
    // is caught at the rename.
    const ReplaceStep failing = hardLinked ? ReplaceStep::WriteInPlace : ReplaceStep::Rename;
    return {std::move(label),
            [hardLinked, atTheRename](SaveScene& scene) {
                fs::create_directory(scene.dir / "shared");
                makeSticky(scene.dir / "shared");
                // The file sits in a sticky shared folder, the setting where another user could
                // swap the name.
                scene.target = scene.dir.write("shared/data", "old content");
                if (hardLinked) {
                    fs::create_hard_link(scene.target, scene.dir / "shared/other name");
                }
                scene.dir.write("home/.bashrc", "my own settings\n");
                // Moves the opened file aside and puts a link to the user's own file under its
                // name. The swap happens in the middle of the save.
                const auto swap = [&scene] {
                    fs::rename(scene.target, scene.dir / "shared/moved away");
                    fs::create_symlink(scene.dir / "home/.bashrc", scene.target);
                };
                if (atTheRename) {
                    // Swaps inside beforeReplace and then returns true, so the save goes on to the
                    // rename and must notice the name changed meanwhile.
                    scene.options.beforeReplace = [swap](const fs::path&) {
                        swap();
                        return true;
                    };
                } else {
                    // Otherwise the swap runs just after the target has been opened.
                    scene.afterOpen = swap;
                }
            },
            failedAt(failing, DataFileError::ReplacedMeanwhile, "shared/data"),
            [hardLinked](const SaveScene& scene) {
                // The user's own file is untouched, and the moved file keeps its old content, so
                // the new content reached neither.
                EXPECT_EQ(scene.dir.read("home/.bashrc"), "my own settings\n");
                EXPECT_TRUE(fs::is_symlink(scene.target)) << "the link is left as it is";
                EXPECT_EQ(scene.dir.read("shared/moved away"), "old content");
                // With the hard link, only the three names remain, so no temporary file was left
                // behind either.
                if (hardLinked) {
                    EXPECT_THAT(folderEntries(scene.dir / "shared"),
                                ElementsAre("data", "moved away", "other name"));
                } else {
                    EXPECT_THAT(folderEntries(scene.dir / "shared"),
                                ElementsAre("data", "moved away"));
                }
            }};
}

const Guarantee kLinksSwappedIn[] = {
    linkSwappedIn("AfterTheOpen", false, false),
    linkSwappedIn("JustBeforeTheRename", false, true),
    linkSwappedIn("HardLinkedFileAfterTheOpen", true, false),
};

INSTANTIATE_TEST_SUITE_P(LinksSwappedIn, DataFileGuaranteeTest,
                         ::testing::ValuesIn(kLinksSwappedIn), guaranteeLabel);

// ---- The rules behind them, shown with plain numbers ---------------------------------------

struct LinkRuleCase {
    std::string label;
    uid_t linkOwner;
    uid_t folderOwner;
    // The full st_mode with its type bits: 041777 is a directory (040000) plus sticky and 0777.
    // 040777 drops the sticky bit, and 041775 drops others' write.
    mode_t folderMode;
    uid_t user;
    bool followed;
};

// gtest prints a parameter through PrintTo in failure messages; only the label is shown.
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

// Plain numbers; no users with these ids need to exist.
constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 2000;
constexpr uid_t kRoot = 0;

// In these rows a link is refused only in a sticky, world-writable folder, and only when its owner
// is neither the follower nor the folder's owner. Root is refused as well (second row). Dropping
// the sticky bit or others' write lets the link be followed.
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
    // true means the file may be replaced by renaming. These rows give true when the saver owns
    // the file or is root, and false for another user's file.
    EXPECT_EQ(renameKeepsOwner(GetParam().fileOwner, GetParam().user), GetParam().renamed);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RenameKeepsOwnerTest,
    ::testing::Values(OwnerCase{"TheUsersOwnFile", kUser, kUser, true},
                      OwnerCase{"AnotherUsersFile", kOther, kUser, false},
                      OwnerCase{"AnotherUsersFileSavedByRoot", kOther, kRoot, true}),
    [](const ::testing::TestParamInfo<OwnerCase>& test) { return test.param.label; });

struct FileSystemCase {
    const char* name;
    std::uint32_t type;  // statfs' f_type
    bool keepsTimes;
};

void PrintTo(const FileSystemCase& c, std::ostream* out) {
    *out << c.name;
}

class FileSystemTimesTest : public ::testing::TestWithParam<FileSystemCase> {};

// The kernel's local file systems change a file's times with its content; a user-space one
// (fusefat never does), a server's, or one not known here is judged by the content instead.
TEST_P(FileSystemTimesTest, OnlyTheKernelsLocalFileSystemsAreTrusted) {
    // A type not in the known list, as in the "Unknown" row, must not be trusted to keep times.
    EXPECT_EQ(fileSystemKeepsTimes(GetParam().type), GetParam().keepsTimes);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FileSystemTimesTest,
    ::testing::Values(
        FileSystemCase{"Ext4", 0xEF53, true}, FileSystemCase{"Tmpfs", 0x01021994, true},
        FileSystemCase{"Btrfs", 0x9123683E, true}, FileSystemCase{"Vfat", 0x4D44, true},
        FileSystemCase{"Overlay", 0x794C7630, true}, FileSystemCase{"Fuse", 0x65735546, false},
        FileSystemCase{"Nfs", 0x6969, false}, FileSystemCase{"Cifs", 0xFF534D42, false},
        FileSystemCase{"Smb2", 0xFE534D42, false}, FileSystemCase{"NineP", 0x01021997, false},
        FileSystemCase{"Proc", 0x9FA0, false}, FileSystemCase{"Unknown", 0x12345678, false}),
    [](const ::testing::TestParamInfo<FileSystemCase>& test) {
        // Copied into a std::string, the type gtest expects a test name generator to return.
        return std::string(test.param.name);
    });

#ifdef __linux__
// Asked of the open file: the test's own folder keeps times; /proc keeps times that stay while
// what its files hold changes.
TEST(DataFileStampTest, SaysWhetherTheFilesTimesFollowItsContent) {
    // The test's own temporary folder stands for a local file system.
    TempDir dir;
    dir.write("data", "content");
    // stamp() is asked of the opened file, and each result is an optional that must hold a value
    // before timesKept is read.
    const std::optional<FileStamp> local =
        DataFile::open(dir / "data", DataFile::Mode::Read).stamp();
    const std::optional<FileStamp> proc =
        DataFile::open("/proc/version", DataFile::Mode::Read).stamp();

    ASSERT_TRUE(local.has_value());
    ASSERT_TRUE(proc.has_value());
    // A file in the test's folder keeps times that follow its content, while /proc/version does
    // not.
    EXPECT_TRUE(local->timesKept);
    EXPECT_FALSE(proc->timesKept);
}
#endif

}  // namespace

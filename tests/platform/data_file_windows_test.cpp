// Saving a data file on Windows: symbolic links, a read-only file, and the temporary file of a
// save still running.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/data_file.h"
#include "platform/data_file_testing.h"
#include "platform/windows_api.h"

namespace {

namespace fs = std::filesystem;
using namespace data_file_testing;
using ::testing::ElementsAre;

bool hasAttribute(const fs::path& path, DWORD attribute) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

// work\data is made a symbolic link to shared\data, given as linkText; the save goes to
// shared\data, and the link stays.
Guarantee writtenThrough(std::string label, fs::path (*linkText)(const TempDir& dir)) {
    return {std::move(label),
            [linkText](SaveScene& scene) {
                scene.dir.write("shared/data", "old content");
                fs::create_directory(scene.dir / "work");
                scene.target = scene.dir / "work/data";
                // Without the developer mode Windows refuses the link; Wine says it made it and
                // makes none.
                if (!CreateSymbolicLinkW(scene.target.c_str(), linkText(scene.dir).c_str(),
                                         SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
                    !hasAttribute(scene.target, FILE_ATTRIBUTE_REPARSE_POINT)) {
                    scene.skipped = "this system makes no symbolic link for the user";
                }
            },
            "saved",
            [](const SaveScene& scene) {
                EXPECT_EQ(scene.dir.read("shared/data"), kNewContent);
                EXPECT_TRUE(hasAttribute(scene.target, FILE_ATTRIBUTE_REPARSE_POINT))
                    << "the link is left as it is";
                EXPECT_THAT(folderEntries(scene.dir / "shared"), ElementsAre("data"));
                EXPECT_THAT(folderEntries(scene.dir / "work"), ElementsAre("data"));
            }};
}

const Guarantee kLinks[] = {
    writtenThrough("Relative", [](const TempDir&) { return fs::path("..\\shared\\data"); }),
    writtenThrough("Absolute", [](const TempDir& dir) { return dir / "shared" / "data"; }),
};

INSTANTIATE_TEST_SUITE_P(Links, DataFileGuaranteeTest, ::testing::ValuesIn(kLinks), guaranteeLabel);

// Windows has no mode bits beyond read-only: such a file is refused, as a plain write would be,
// saying it is read-only rather than the bare "Permission denied".
const Guarantee kReadOnly[] = {
    {"AReadOnlyFileIsRefused",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         ASSERT_TRUE(SetFileAttributesW(scene.target.c_str(), FILE_ATTRIBUTE_READONLY));
         int fd = -1;
         if (_wsopen_s(&fd, scene.target.c_str(), _O_BINARY | _O_WRONLY, _SH_DENYNO, 0) == 0) {
             _close(fd);
             SetFileAttributesW(scene.target.c_str(), FILE_ATTRIBUTE_NORMAL);
             scene.skipped =
                 "this system lets the user write a read-only file (Wine run by root), so nothing "
                 "refuses one";
         }
     },
     failedAt(ReplaceStep::OpenTarget, make_error_code(DataFileError::ReadOnly), "data"),
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), "old content");
         EXPECT_TRUE(hasAttribute(scene.target, FILE_ATTRIBUTE_READONLY));
         EXPECT_THAT(folderEntries(scene.dir.path()), ElementsAre("data"));
         // Windows removes no read-only file, so the folder could not go otherwise.
         SetFileAttributesW(scene.target.c_str(), FILE_ATTRIBUTE_NORMAL);
     }},
};

INSTANTIATE_TEST_SUITE_P(ReadOnly, DataFileGuaranteeTest, ::testing::ValuesIn(kReadOnly),
                         guaranteeLabel);

// A live save holds its temporary file open without sharing, as another program would hold
// a file of that name: it is no leftover.
const Guarantee kBesideTheFile[] = {
    {"TheTemporaryFileOfASaveStillRunning",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         const fs::path live =
             scene.dir.write(leftoverName(scene.target, "Live00"), "being written");
         scene.saver = [live](const SaveScene::Save& save) {
             int fd = -1;
             if (_wsopen_s(&fd, live.c_str(), _O_BINARY | _O_RDONLY, _SH_DENYRW, _S_IREAD) != 0) {
                 return std::string("cannot hold the live save's file open");
             }
             const std::string outcome = save();
             _close(fd);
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

}  // namespace

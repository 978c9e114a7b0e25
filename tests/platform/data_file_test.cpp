// Saving a data file, on every system: whole or not at all, keeping what a plain write keeps,
// and cleaning up after saves that were killed. The table of the save's guarantees runs here,
// with the rows of every system; each system's own rows are in its own file.
#include "platform/data_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/data_file_testing.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace data_file_testing;

TEST(DataFileTest, AFailedWriteOfTheTemporaryFileLeavesTheFileAsItWas) {
    TempDir dir;
    dir.write("data", "old content");
    ReplaceOptions options;
    options.writer = [](int fd, std::string_view bytes) {
        writeAllBytes(fd, bytes.substr(0, 3));
        return ENOSPC;
    };

    const auto failure = save(dir / "data", "new content", options);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::WriteTemp);
    EXPECT_EQ(failure->error, std::errc::no_space_on_device);
    EXPECT_EQ(dir.read("data"), "old content");
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data"));
}

TEST(DataFileTest, AFolderInTheFilesPlaceIsRefused) {
    TempDir dir;
    fs::create_directory(dir / "data");

    const auto failure = save(dir / "data", "new content");

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplaceStep::OpenTarget);
    EXPECT_EQ(failure->file, dir / "data");
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_THAT(folderEntries(dir.path()), ::testing::ElementsAre("data"));
}

// Files a killed save left behind go at the next save of the same file; nothing else does.
TEST(DataFileTest, RemovesItsOwnLeftoversOnly) {
    TempDir dir;
    const fs::path file = dir / "data";
    dir.write("data", "old content");
    const std::vector<std::string> leftovers = {
        leftoverName(file, "a1B2c3"), leftoverName(file, "ZZZZZZ"), leftoverName(file, "000000")};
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

    ASSERT_EQ(describe(save(file, "new content")), "saved");

    EXPECT_EQ(dir.read("data"), "new content");
    std::vector<std::string> expected = others;
    expected.push_back("data");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(dir.path()), expected);
    for (const std::string& name : others) {
        EXPECT_EQ(dir.read(name), "keep") << name;
    }
}

// At the program's start, with no save to come: what killed saves left goes, the file (or its
// absence) and everything else stay.
TEST(DataFileTest, LeftoversAreRemovedWithoutASave) {
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "the file is there" : "no file");
        TempDir dir;
        const fs::path file = dir / "data";
        if (fileThere) {
            dir.write("data", "old content");
        }
        dir.write(leftoverName(file, "a1B2c3"), "half a save");
        dir.write("data.tmp", "keep");

        removeLeftoverTempFiles(file);

        std::vector<std::string> expected = {"data.tmp"};
        if (fileThere) {
            expected.insert(expected.begin(), "data");
            EXPECT_EQ(dir.read("data"), "old content");
        }
        EXPECT_EQ(folderEntries(dir.path()), expected);
    }
}

// ---- A file far too big to be the program's ------------------------------------------------

struct SizeCase {
    const char* name;
    std::uint64_t size;  // of zeros, taking no room where the file system allows holes
    bool read;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class DataFileSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Read whole up to the limit; over it, refused unread, whatever its size.
TEST_P(DataFileSizeTest, IsReadWholeUpToTheLimitOnly) {
    TempDir dir;
    const fs::path path = dir.write("data", "");
    fs::resize_file(path, GetParam().size);
    const DataFile file = DataFile::open(path, DataFile::Mode::Read);
    std::string bytes;

    const std::error_code error = file.readAll(bytes);

    if (GetParam().read) {
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(bytes.size(), GetParam().size);
    } else {
        EXPECT_EQ(error, make_error_code(DataFileError::TooBig));
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(fs::file_size(path), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DataFileSizeTest,
                         ::testing::Values(SizeCase{"AtTheLimit", kLargestDataFile, true},
                                           SizeCase{"JustOver", kLargestDataFile + 1, false},
                                           SizeCase{"TwoGiB", std::uint64_t{2} << 30, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& test) {
                             return std::string(test.param.name);
                         });

// ---- The save's guarantees ------------------------------------------------------------------

// Each row: the files before the save, the save, and what must hold afterwards.
TEST_P(DataFileGuaranteeTest, Holds) {
    SaveScene scene;
    GetParam().arrange(scene);
    if (HasFatalFailure()) {
        return;
    }
    if (!scene.skipped.empty()) {
        GTEST_SKIP() << scene.skipped;
    }
    const SaveScene::Save saveIt = [&scene] {
        DataFile file = DataFile::open(scene.target, DataFile::Mode::Update);
        if (scene.afterOpen) {
            scene.afterOpen();
        }
        return describe(file.replace(kNewContent, scene.options), scene.dir.path());
    };

    EXPECT_EQ(scene.saver ? scene.saver(saveIt) : saveIt(), GetParam().outcome);

    GetParam().holds(scene);
}

// A file with other names beside this one: a rename would part them, so it is written in place.
const Guarantee kHardLinks[] = {
    {"BothNamesSeeTheNewContentCutToItsLength",
     [](SaveScene& scene) {
         scene.dir.write("data", std::string(100, 'o'));
         fs::create_hard_link(scene.dir / "data", scene.dir / "other name");
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("other name"), kNewContent);
         EXPECT_TRUE(fs::equivalent(scene.dir / "data", scene.dir / "other name"));
         EXPECT_THAT(folderEntries(scene.dir.path()), ::testing::ElementsAre("data", "other name"));
     }},
    {"AFailedWriteNamesTheFile",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         fs::create_hard_link(scene.dir / "data", scene.dir / "other name");
         scene.options.writer = [](int, std::string_view) { return EIO; };
     },
     failedAt(ReplaceStep::WriteInPlace, make_error_code(std::errc::io_error), "data"),
     [](const SaveScene& scene) {
         EXPECT_TRUE(fs::equivalent(scene.dir / "data", scene.dir / "other name"));
         EXPECT_THAT(folderEntries(scene.dir.path()), ::testing::ElementsAre("data", "other name"));
     }},
};

INSTANTIATE_TEST_SUITE_P(HardLinks, DataFileGuaranteeTest, ::testing::ValuesIn(kHardLinks),
                         guaranteeLabel);

// Another file under the name by the time of the rename is not the file that was read: nothing
// is saved, and both files stay as they are.
const Guarantee kSwaps[] = {
    {"AnotherFileTakesTheNameJustBeforeTheRename",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         scene.options.beforeReplace = [&scene](const fs::path&) {
             fs::rename(scene.dir / "data", scene.dir / "moved away");
             scene.dir.write("data", "someone else's");
             return true;
         };
     },
     failedAt(ReplaceStep::Rename, DataFileError::ReplacedMeanwhile, "data"),
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), "someone else's");
         EXPECT_EQ(scene.dir.read("moved away"), "old content");
         EXPECT_THAT(folderEntries(scene.dir.path()), ::testing::ElementsAre("data", "moved away"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Swaps, DataFileGuaranteeTest, ::testing::ValuesIn(kSwaps), guaranteeLabel);

// Only plain files count as leftovers.
const Guarantee kLeftovers[] = {
    {"AFolderOfTheLeftoversNameStays",
     [](SaveScene& scene) {
         scene.dir.write("data", "old content");
         fs::create_directory(scene.dir / leftoverName(scene.target, "Folder"));
     },
     "saved",
     [](const SaveScene& scene) {
         EXPECT_EQ(scene.dir.read("data"), kNewContent);
         EXPECT_TRUE(fs::is_directory(scene.dir / leftoverName(scene.target, "Folder")));
     }},
};

INSTANTIATE_TEST_SUITE_P(Leftovers, DataFileGuaranteeTest, ::testing::ValuesIn(kLeftovers),
                         guaranteeLabel);

// ---- The order of a save's steps, and who may read the new content ----------------------

struct StepCase {
    std::string label;
    void (*make)(TempDir& dir);  // dir/data before the save, if any
    std::vector<SaveStep> steps;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.label;
}

class DataFileStepTest : public ::testing::TestWithParam<StepCase> {};

// The content is on the disk before it takes the file's place, and the rename is on the disk
// before the save counts as done; otherwise a power cut could leave an empty or an old file.
TEST_P(DataFileStepTest, ReachTheDiskInOrder) {
    TempDir dir;
    GetParam().make(dir);
    std::vector<SaveStep> steps;
    ReplaceOptions options;
    options.onStep = [&](SaveStep step) { steps.push_back(step); };

    ASSERT_EQ(describe(save(dir / "data", "new content", options)), "saved");

    EXPECT_EQ(steps, GetParam().steps);
    EXPECT_EQ(dir.read("data"), "new content");
}

const std::vector<SaveStep> kReplaced = {SaveStep::Write, SaveStep::Sync, SaveStep::Rename,
                                         SaveStep::SyncFolder};

INSTANTIATE_TEST_SUITE_P(
    Files, DataFileStepTest,
    ::testing::Values(StepCase{"ExistingFile", [](TempDir& dir) { dir.write("data", "old"); },
                               kReplaced},
                      StepCase{"NewFile", [](TempDir&) {}, kReplaced},
                      StepCase{"HardLinkedFileInPlace",
                               [](TempDir& dir) {
                                   dir.write("data", "old");
                                   fs::create_hard_link(dir / "data", dir / "other name");
                               },
                               {SaveStep::Write, SaveStep::Sync}}),
    [](const ::testing::TestParamInfo<StepCase>& test) { return test.param.label; });

}  // namespace

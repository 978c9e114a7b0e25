// The single instance on Windows: the lock in the user's local application data, a lock its
// holder keeps open, and the pipe named after the lock's folder.
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "platform/single_instance_support.h"

namespace {

TEST(SingleInstanceDefaultFolderTest, IsPelorinsFolderInTheUsersLocalApplicationData) {
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_FALSE(local.isEmpty());
    EXPECT_EQ(SingleInstance::defaultFolder(), QDir(local).filePath(QStringLiteral("Pelorin")));
}

// What a lock left behind is told by: the file of a running copy, which it keeps open, cannot be
// removed, by Qt nor by anyone else, whatever it says.
TEST_F(SingleInstanceTest, TheLockOfARunningCopyCannotBeRemoved) {
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock());
    EXPECT_FALSE(QFile::remove(lockPath()));
    QLockFile later(lockPath());
    EXPECT_FALSE(later.removeStaleLockFile());
    SingleInstance instance(folder());
    EXPECT_FALSE(instance.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    running.unlock();
    EXPECT_TRUE(instance.tryAcquire());
}

// Pipes have names rather than places: one for each lock folder, the same at every start.
TEST_F(SingleInstanceTest, ThePipeIsNamedAfterTheLocksFolder) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString name = SingleInstance(folder()).serverName();
    EXPECT_EQ(SingleInstance(folder()).serverName(), name);
    EXPECT_NE(SingleInstance(other.path()).serverName(), name);
    EXPECT_TRUE(name.startsWith(QStringLiteral("pelorin-")));
    EXPECT_FALSE(name.contains(u'\\'));
}

}  // namespace

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/running_program.h"
#include "support/case_name.h"

namespace {

// A start takes its time on a busy machine or under the sanitizers.
constexpr int kPatienceMs = 60000;

// The program started as a user starts it, with a home, settings and working folder of its own,
// on the offscreen platform; where the lock and the socket go is for each test to say.
class StartUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : {"home", "config", "cwd"}) {
            ASSERT_TRUE(QDir(folder_.path()).mkdir(QLatin1String(name)));
        }
        environment_ = withoutDisplay();
        environment_.insert(QStringLiteral("HOME"), path("home"));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }
    QString path(const char* name) const { return QDir(folder_.path()).filePath(name); }
    QProcessEnvironment& environment() { return environment_; }

    // A folder that only this user's processes may use, for the runtime folder.
    QString privateFolder(const char* name) const {
        const QString folder = path(name);
        EXPECT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        return folder;
    }
    // A folder shared by every user, as /tmp is.
    QString sharedFolder(const char* name) const {
        const QString folder = path(name);
        EXPECT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        return folder;
    }
    static QString usersOwnIn(const QString& temp) {
        return QDir(temp).filePath(QStringLiteral("pelorin-%1").arg(::geteuid()));
    }

    // Starts the program; true once it listens at socket, still running.
    bool startListening(RunningProgram& program, const QString& socket) {
        waitUntil([&] { return QFileInfo(socket).exists() || !program.isRunning(); }, kPatienceMs);
        return program.isRunning() && QFileInfo(socket).exists();
    }

    // A second start, to its end: it knocks, is answered and ends, quietly, with status 0.
    void expectAnsweredSecondStart() {
        RunningProgram second(environment(), path("cwd"));
        ASSERT_TRUE(second.finish(kPatienceMs)) << "the second start did not end";
        EXPECT_FALSE(second.crashed());
        EXPECT_EQ(second.status(), 0);
        EXPECT_EQ(second.said(), "") << "the second start got no answer";
        EXPECT_EQ(second.output(), "");
    }

  private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
};

TEST_F(StartUpTest, TheFirstStartListensAndASecondIsAnsweredAndEnds) {
    const QString runtime = privateFolder("runtime");
    environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    RunningProgram first(environment(), path("cwd"));
    ASSERT_TRUE(startListening(first, QDir(runtime).filePath(QStringLiteral("pelorin.socket"))))
        << first.errors();
    expectAnsweredSecondStart();
    EXPECT_TRUE(first.isRunning()) << "the running copy goes on";
    EXPECT_EQ(first.said(), "");
}

// A save killed before its rename left its temporary file beside each data file: the start
// removes them, before any save, and keeps everything else.
TEST_F(StartUpTest, TheStartRemovesWhatKilledSavesLeft) {
    ASSERT_TRUE(QDir(path("config")).mkdir(QStringLiteral("Pelorin")));
    const QStringList leftovers = {path("config/Pelorin/.user.reg.pelorin-K1lled"),
                                   path("cwd/.tkLib.dll.pelorin-K1lled")};
    const QStringList kept = {path("config/Pelorin/user.reg"), path("cwd/tkLib.dll"),
                              path("cwd/.tkLib.dll.pelorin-other")};
    for (const QString& name : leftovers + kept) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a save");
    }
    const QString runtime = privateFolder("runtime");
    environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    RunningProgram program(environment(), path("cwd"));

    ASSERT_TRUE(startListening(program, QDir(runtime).filePath(QStringLiteral("pelorin.socket"))))
        << program.errors();
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
    }
}

// No runtime folder, and another user has taken every name in the temp folder that is the same
// for all: a lock, a socket, and where Qt's own runtime folder would be.
TEST_F(StartUpTest, NamesTakenInTheSharedTempFolderDoNotStopTheStart) {
    const QString temp = sharedFolder("tmp");
    const QString qtRuntime = QStringLiteral("runtime-") + ::getpwuid(::geteuid())->pw_name;
    for (const QString& name :
         {QStringLiteral("pelorin.lock"), QStringLiteral("pelorin.socket"), qtRuntime}) {
        QFile planted(QDir(temp).filePath(name));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(planted.fileName()).constData(), 65534, 65534), 0);
        }
    }
    environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment().insert(QStringLiteral("TMPDIR"), temp);
    RunningProgram first(environment(), path("cwd"));
    ASSERT_TRUE(
        startListening(first, QDir(usersOwnIn(temp)).filePath(QStringLiteral("pelorin.socket"))))
        << "it ended at once, status " << first.status() << ", " << first.errors();
    expectAnsweredSecondStart();
    EXPECT_TRUE(first.isRunning());
}

// The folder of the user's own is a link another could have put there: the program does not
// use it, and starts anyway, saying why it cannot keep a second copy away.
TEST_F(StartUpTest, WithoutAFolderOfItsOwnItSaysSoAndStarts) {
    const QString temp = sharedFolder("tmp");
    const QString link = usersOwnIn(temp);
    ASSERT_EQ(::symlink(QFile::encodeName(privateFolder("elsewhere")).constData(),
                        QFile::encodeName(link).constData()),
              0);
    environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment().insert(QStringLiteral("TMPDIR"), temp);
    RunningProgram program(environment(), path("cwd"));
    const std::string message = "pelorin: cannot use " + link.toStdString() +
                                ": it is a symbolic link; starting without the check for a "
                                "Pelorin already running.\n";
    waitUntil(
        [&] { return program.said().find(message) != std::string::npos || !program.isRunning(); },
        kPatienceMs);
    EXPECT_EQ(program.said(), message);
    EXPECT_TRUE(program.isRunning()) << "status " << program.status();
    EXPECT_FALSE(QFileInfo::exists(QDir(link).filePath(QStringLiteral("pelorin.lock"))));
}

// A runtime folder whose path leaves no room for a socket beside the lock: the first copy says
// so, once, and a second start ends at once and quietly, kept away by the lock alone.
TEST_F(StartUpTest, WhereNoSocketFitsASecondStartEndsByTheLockAlone) {
    QString runtime = privateFolder("runtime");
    while (runtime.size() < 100) {
        runtime += QStringLiteral("/deeper");
    }
    ASSERT_TRUE(QDir().mkpath(runtime));
    environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString lock = QDir(runtime).filePath(QStringLiteral("pelorin.lock"));
    const std::string told = "pelorin: the path of " + lock.toStdString() +
                             " is too long for a socket beside it; a later start ends without "
                             "bringing this window forward.\n";
    RunningProgram first(environment(), path("cwd"));
    waitUntil([&] { return first.said() == told || !first.isRunning(); }, kPatienceMs);
    ASSERT_EQ(first.said(), told) << first.errors();
    RunningProgram second(environment(), path("cwd"));
    ASSERT_TRUE(second.finish(kPatienceMs)) << "the second start did not end";
    EXPECT_EQ(second.status(), 0);
    EXPECT_EQ(second.said(), "") << "no knock to go unanswered";
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(first.said(), told) << "said once";
}

// What a start killed at the wrong moment, or a crash, leaves in the lock: the next start takes
// the lock over and goes on, rather than ending without a window.
struct LeftLockCase {
    const char* name;
    QByteArray text;
};

void PrintTo(const LeftLockCase& c, std::ostream* out) {
    *out << c.name;
}

const LeftLockCase kLeftLockCases[] = {
    {"Empty", ""},
    {"ALineEnd", "\n"},
    {"Garbage", "garbage"},
    {"AnotherHost", "1\npelorin\nelsewhere.example\nanother machine\nanother boot\n"},
};

class LeftLockStartUpTest : public StartUpTest,
                            public ::testing::WithParamInterface<LeftLockCase> {};

INSTANTIATE_TEST_SUITE_P(Left, LeftLockStartUpTest, ::testing::ValuesIn(kLeftLockCases),
                         CaseName());

TEST_P(LeftLockStartUpTest, TheStartTakesTheLockOverAndGoesOn) {
    const QString runtime = privateFolder("runtime");
    QFile lock(QDir(runtime).filePath(QStringLiteral("pelorin.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_EQ(lock.write(GetParam().text), GetParam().text.size());
    lock.close();
    environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    RunningProgram first(environment(), path("cwd"));
    ASSERT_TRUE(startListening(first, QDir(runtime).filePath(QStringLiteral("pelorin.socket"))))
        << "it ended, status " << first.status() << ", " << first.errors();
    EXPECT_EQ(first.said(), "");
    expectAnsweredSecondStart();
}

// The running copy holds the lock but answers nothing (here it is stopped): a second start does
// not end without a word, but says so, and stays to show its message box.
TEST_F(StartUpTest, AStartWhoseKnockGoesUnansweredDoesNotEndWithoutAWord) {
    const QString runtime = privateFolder("runtime");
    environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    RunningProgram first(environment(), path("cwd"));
    ASSERT_TRUE(startListening(first, QDir(runtime).filePath(QStringLiteral("pelorin.socket"))))
        << first.errors();
    ASSERT_EQ(::kill(static_cast<pid_t>(first.pid()), SIGSTOP), 0);
    RunningProgram second(environment(), path("cwd"));
    const std::string message = "pelorin: another Pelorin is running but did not answer.\n";
    waitUntil([&] { return second.said() == message || !second.isRunning(); }, kPatienceMs);
    EXPECT_EQ(second.said(), message);
    EXPECT_FALSE(second.finish(1000)) << "it ended, status " << second.status();
    ::kill(static_cast<pid_t>(first.pid()), SIGCONT);
}

}  // namespace

// The current user's settings file off Windows: found under the XDG configuration folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/registry_calls.h"
#include "platform/registry_file.h"
#include "platform/registry_posix.h"
#include "support/temp_dir.h"

namespace {

using namespace registry_calls;

// A null xdgConfigHome means the variable is unset; an empty string means it is set but empty.
struct PathCase {
    const char* label;
    const char* xdgConfigHome;
    const char* home;
    const char* path;
};

class UserRegistryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(UserRegistryPathTest, FollowsTheXdgRules) {
    EXPECT_EQ(userRegistryPath(GetParam().xdgConfigHome, GetParam().home),
              std::filesystem::path(GetParam().path));
}

// Under the XDG base directory rules, only an absolute XDG_CONFIG_HOME is used; unset, empty or
// relative values fall back to home/.config.
const PathCase kPathCases[] = {
    {"AbsoluteConfigHome", "/x/cfg", "/home/u", "/x/cfg/Pelorin/user.reg"},
    {"UnsetConfigHome", nullptr, "/home/u", "/home/u/.config/Pelorin/user.reg"},
    {"EmptyConfigHome", "", "/home/u", "/home/u/.config/Pelorin/user.reg"},
    {"RelativeConfigHome", "relative/cfg", "/home/u", "/home/u/.config/Pelorin/user.reg"},
};

INSTANTIATE_TEST_SUITE_P(Environments, UserRegistryPathTest, ::testing::ValuesIn(kPathCases),
                         labelOf<PathCase>);

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied into old_ at once, because setenv may invalidate the pointer getenv
    // returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back the old value, or removes the variable if it was not set before.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, so copying is disallowed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserRegistryTest, LivesUnderXdgConfigHome) {
    const TempDir dir;
    const ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
    const auto registry = makeUserRegistry();
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    // Creating the key alone must write the file, with the section and no values, under
    // XDG_CONFIG_HOME/Pelorin.
    ASSERT_EQ(createKey(*registry, key, disposition), kRegSuccess);
    EXPECT_EQ(dir.read("Pelorin/user.reg"), withSection(""));
}

}  // namespace

// The current user's settings store off Windows: the file under the XDG configuration folder.
// Windows has the registry itself (registry_windows.cpp); there the file store serves the
// screens' tests, which each want a store of their own.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/registry_file.h"
#include "platform/registry_posix.h"

namespace {

std::string homeFromPasswordFile() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

}  // namespace

std::filesystem::path userRegistryPath(const char* xdgConfigHome, const char* home) {
    std::filesystem::path base;
    if (xdgConfigHome != nullptr && std::filesystem::path(xdgConfigHome).is_absolute()) {
        base = xdgConfigHome;
    } else {
        base = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return base / "Pelorin" / "user.reg";
}

std::unique_ptr<Registry> makeUserRegistry() {
    const char* home = std::getenv("HOME");
    const std::string fallbackHome = home != nullptr && *home != '\0' ? "" : homeFromPasswordFile();
    return std::make_unique<FileRegistry>(userRegistryPath(
        std::getenv("XDG_CONFIG_HOME"), fallbackHome.empty() ? home : fallbackHome.c_str()));
}

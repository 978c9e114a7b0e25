// Where the current user's settings file lives off Windows.
#pragma once

#include <filesystem>

// $XDG_CONFIG_HOME/Pelorin/user.reg, else $HOME/.config/Pelorin/user.reg; a relative
// XDG_CONFIG_HOME is ignored, as the XDG rules ask.
std::filesystem::path userRegistryPath(const char* xdgConfigHome, const char* home);

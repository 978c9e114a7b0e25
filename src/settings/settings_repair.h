// Putting back the default of each stored setting the Options screen would refuse. Such a value
// ends the program with "Configuration error! Reinstall the Program!", and the uninstaller keeps
// the settings, so the installer runs this (pelorin --repair-settings) for that advice to work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "settings/reg.h"

// Where the settings live, under HKEY_CURRENT_USER.
inline const std::string kSettingsKey = "software\\Pelorin";

// The two widths the settings are read as.
enum class StoredWidth { Byte, Int16 };

// A stored value read as a number of that width: text as the user writes numbers (rounded half
// to even), a DWORD as it is; a missing value, or one of another type, reads as 0. nullopt when
// it is no number or does not fit the width.
std::optional<int> storedNumber(const reg::RegValue& value, StoredWidth width,
                                const std::string& decimalSeparator);

// Rewrites each refused setting under HKEY_CURRENT_USER\keyPath with its default, as the
// screen's OK writes it, and keeps every other value. The names of the settings rewritten.
std::vector<std::string> repairSettings(Registry& registry, const std::string& keyPath,
                                        const std::string& decimalSeparator);

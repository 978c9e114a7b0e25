// A value stored under a key through the registry's own calls, of any type and bytes, as a
// program other than Pelorin (or a damaged file) may have left it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

inline RegStatus storeValue(Registry& registry, const std::string& keyPath, const char* name,
                            std::uint32_t type, std::string_view bytes) {
    RegHandle key = kRegNoKey;
    registry.RegCreateKeyEx(kHkeyCurrentUser, keyPath.c_str(), 0, nullptr, kRegOptionNonVolatile,
                            0x3F, nullptr, &key, nullptr);
    const RegStatus status = registry.RegSetValueEx(
        key, name, 0, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
        static_cast<std::uint32_t>(bytes.size()));
    registry.RegCloseKey(key);
    return status;
}

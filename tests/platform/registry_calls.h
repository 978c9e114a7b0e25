// The registry calls as the tests make them, on any store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace registry_calls {

// The key the program's settings live under; kSection names the same key.
inline constexpr char kKeyPath[] = "software\\Pelorin";
// Passed as the access on every open and create that does not give its own.
inline constexpr std::uint32_t kAccess = 0x3F;

// The settings file as the program writes it: the header, then its key's section.
inline constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";
inline constexpr char kSection[] = "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";

// The file's whole text as a save of that key writes it; the caller's lines carry their own line
// ends.
inline std::string withSection(const std::string& lines) {
    return kHeader + std::string(kSection) + lines;
}

struct Queried {
    RegStatus status = -100;
    std::uint32_t type = kRegNone;
    std::string bytes;
};

// Size first, then a buffer of that size, as the settings reader does.
inline Queried query(Registry& registry, RegHandle key, const char* name) {
    // status stays at its first value only if neither call runs, and a failed first call leaves
    // bytes empty.
    Queried result;
    std::uint32_t size = 0;
    // The first call gives no buffer and so asks only for the value's type and size.
    result.status = registry.RegQueryValueEx(key, name, nullptr, &result.type, nullptr, &size);
    if (result.status == kRegSuccess) {
        result.bytes.assign(size, '\0');
        // The type is already known, so the second call asks for the data only, into a buffer of
        // exactly the size given.
        result.status =
            registry.RegQueryValueEx(key, name, nullptr, nullptr,
                                     reinterpret_cast<std::uint8_t*>(result.bytes.data()), &size);
    }
    return result;
}

inline RegStatus setValue(Registry& registry, RegHandle key, const char* name, std::uint32_t type,
                          std::string_view bytes) {
    // The byte count is cast to 32 bits, as the call takes it.
    return registry.RegSetValueEx(key, name, 0, type,
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::uint32_t>(bytes.size()));
}

// The status is dropped: a failed open is seen as kRegNoKey in the handle.
inline RegHandle openKey(Registry& registry, const std::string& path = kKeyPath,
                         std::uint32_t access = kAccess) {
    RegHandle key = kRegNoKey;
    registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, access, &key);
    return key;
}

// Gives the status, and through disposition whether the key was created or was already there.
inline RegStatus createKey(Registry& registry, RegHandle& key, std::uint32_t& disposition,
                           const std::string& path = kKeyPath, std::uint32_t access = kAccess) {
    return registry.RegCreateKeyEx(kHkeyCurrentUser, path.c_str(), 0, nullptr,
                                   kRegOptionNonVolatile, access, nullptr, &key, &disposition);
}

// For tests that need only the handle; status and disposition are dropped.
inline RegHandle createdKey(Registry& registry, const std::string& path) {
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    createKey(registry, key, disposition, path);
    return key;
}

// Only ASCII a to z are raised; every other byte passes through as it is.
inline std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

template <typename Case>
std::string labelOf(const ::testing::TestParamInfo<Case>& test) {
    // Serves as the name function of any case table whose cases have a label.
    return test.param.label;
}

}  // namespace registry_calls

/*
 * Wraps Registry calls that read and write single named values. ReadOpenValue first asks only for
 * a value's type and size, then reads it with readText for REG_SZ or readNumber for REG_DWORD.
 * ReadKeyValue and WriteKeyValue open the key with kAccess around one such call and close it
 * again. Every write goes out as REG_SZ decimal text, so a number written here is read back as
 * text.
 */
#include "settings/reg.h"

#include <array>

namespace reg {

namespace {

// Every open and create here uses this mask, so even a read asks for set and create rights.
constexpr std::uint32_t kAccess = kKeyQueryValue | kKeySetValue | kKeyCreateSubKey |
                                  kKeyEnumerateSubKeys | kKeyNotify | kKeyCreateLink;
// What ReadOpenValue returns when the value exists but is neither REG_SZ nor REG_DWORD.
constexpr RegStatus kOtherType = -1;

// size is the byte count from ReadOpenValue's first query, and the buffer is exactly that long. On
// failure value is reset to empty.
RegStatus readText(Registry& registry, RegHandle key, const std::string& name, std::uint32_t size,
                   RegValue& value) {
    std::string buffer(size, '\0');
    const RegStatus status = registry.RegQueryValueEx(
        key, name.c_str(), nullptr, nullptr, reinterpret_cast<std::uint8_t*>(buffer.data()), &size);
    if (status != kRegSuccess) {
        value = std::monostate{};
        return status;
    }
    // The store may or may not count a terminating NUL; either way the text ends there.
    value = buffer.substr(0, buffer.find('\0'));
    return status;
}

RegStatus readNumber(Registry& registry, RegHandle key, const std::string& name, RegValue& value) {
    // Only four bytes are read. On failure value keeps the empty state ReadOpenValue gave it.
    std::array<std::uint8_t, 4> bytes = {};
    auto size = static_cast<std::uint32_t>(bytes.size());
    const RegStatus status =
        registry.RegQueryValueEx(key, name.c_str(), nullptr, nullptr, bytes.data(), &size);
    if (status == kRegSuccess) {
        // Little-endian: the bytes 0x2C, 0x01, 0, 0 give 300. Byte 3 is widened to unsigned first
        // so the shift by 24 cannot overflow int, and 0xFFFFFFFF becomes -1.
        value = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                          static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    return status;
}

// A number becomes decimal text such as "-5", and text passes unchanged. An empty value becomes an
// empty string.
std::string decimalText(const RegValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return {};
}

}  // namespace

RegStatus ReadOpenValue(Registry& registry, RegHandle key, const std::string& name,
                        RegValue& value) {
    // Cleared first so that every early return leaves value empty.
    value = std::monostate{};
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    // The null data pointer asks only for the type and the needed size.
    const RegStatus status =
        registry.RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status != kRegSuccess) {
        return status;
    }
    if (type == kRegSz) {
        return readText(registry, key, name, size, value);
    }
    if (type == kRegDword) {
        return readNumber(registry, key, name, value);
    }
    return kOtherType;
}

RegValue ReadKeyValue(Registry& registry, RegHandle root, const std::string& keyPath,
                      const std::string& name) {
    RegHandle key = kRegNoKey;
    // Neither the open's status nor the read's is kept. The caller sees only the value, which
    // stays empty unless the read succeeds.
    registry.RegOpenKeyEx(root, keyPath.c_str(), 0, kAccess, &key);
    RegValue value;
    ReadOpenValue(registry, key, name, value);
    registry.RegCloseKey(key);
    return value;
}

RegStatus WriteOpenValue(Registry& registry, RegHandle key, const std::string& name,
                         const RegValue& value) {
    const std::string text = decimalText(value);
    // readText cuts at the first NUL, so text stored without one reads back the same.
    return registry.RegSetValueEx(key, name.c_str(), 0, kRegSz,
                                  reinterpret_cast<const std::uint8_t*>(text.data()),
                                  static_cast<std::uint32_t>(text.size()));
}

void WriteKeyValue(Registry& registry, RegHandle root, const std::string& keyPath,
                   const std::string& name, const RegValue& value) {
    RegHandle key = kRegNoKey;
    registry.RegOpenKeyEx(root, keyPath.c_str(), 0, kAccess, &key);
    WriteOpenValue(registry, key, name, value);
    registry.RegCloseKey(key);
}

void CreateKey(Registry& registry, RegHandle root, const std::string& keyPath) {
    RegHandle key = kRegNoKey;
    std::uint32_t disposition = 0;
    // The disposition is never looked at, so an existing key is simply opened and closed again.
    registry.RegCreateKeyEx(root, keyPath.c_str(), 0, nullptr, kRegOptionNonVolatile, kAccess,
                            nullptr, &key, &disposition);
    registry.RegCloseKey(key);
}

}  // namespace reg

// Module reg: the registry wrappers through which the settings are read and written.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/registry.h"

namespace reg {

// Empty, text or a 32-bit integer.
using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

// Reads a value of an open key: REG_SZ as text, REG_DWORD as an integer, anything else or a
// failure leaves value empty. Returns the last registry status, -1 for a value of another type.
RegStatus ReadOpenValue(Registry& registry, RegHandle key, const std::string& name,
                        RegValue& value);
// Empty when the key or the value is missing.
RegValue ReadKeyValue(Registry& registry, RegHandle root, const std::string& keyPath,
                      const std::string& name);
// Stores the value as REG_SZ decimal text, no NUL counted.
RegStatus WriteOpenValue(Registry& registry, RegHandle key, const std::string& name,
                         const RegValue& value);
// Failures are not reported here; Registry::takeWriteFailure() tells why a write failed.
void WriteKeyValue(Registry& registry, RegHandle root, const std::string& keyPath,
                   const std::string& name, const RegValue& value);
void CreateKey(Registry& registry, RegHandle root, const std::string& keyPath);

}  // namespace reg

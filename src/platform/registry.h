// The per-user settings store, called the way the Windows registry API (ANSI) is called.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// <windows.h> maps these names to their A/W variants; the calls below are our own. Elsewhere
// there is nothing to undo.
#undef RegOpenKeyEx
#undef RegCreateKeyEx
#undef RegQueryValueEx
#undef RegSetValueEx

// A key handle; 0 means no key.
using RegHandle = std::uint32_t;
// A Windows error code: 0 on success.
using RegStatus = std::int32_t;

constexpr RegHandle kRegNoKey = 0;
constexpr RegHandle kHkeyCurrentUser = 0x80000001u;

constexpr RegStatus kRegSuccess = 0;
constexpr RegStatus kRegNotFound = 2;
constexpr RegStatus kRegAccessDenied = 5;
constexpr RegStatus kRegInvalidHandle = 6;
constexpr RegStatus kRegInvalidParameter = 87;
constexpr RegStatus kRegMoreData = 234;
constexpr RegStatus kRegCantWrite = 1013;

constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

constexpr std::uint32_t kRegOptionNonVolatile = 0;
constexpr std::uint32_t kRegCreatedNewKey = 1;
constexpr std::uint32_t kRegOpenedExistingKey = 2;

constexpr std::uint32_t kKeyQueryValue = 0x01;
constexpr std::uint32_t kKeySetValue = 0x02;
constexpr std::uint32_t kKeyCreateSubKey = 0x04;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x08;
constexpr std::uint32_t kKeyNotify = 0x10;
constexpr std::uint32_t kKeyCreateLink = 0x20;
constexpr std::uint32_t kKeyRead = 0x20019;   // query, enumerate, notify + read control
constexpr std::uint32_t kKeyWrite = 0x20006;  // set value, create sub-key + read control
constexpr std::uint32_t kKeyAllAccess = 0xF003F;
constexpr std::uint32_t kMaximumAllowed = 0x02000000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericExecute = 0x20000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericRead = 0x80000000;

// Each call behaves as its advapi32 namesake: value names match without regard to case, a
// failed open leaves *result at 0, a query without a data buffer reports the value's type and
// size, a buffer too small gives kRegMoreData with the size needed, and a key opened without
// kKeyQueryValue (or kKeySetValue) refuses queries (or writes) with kRegAccessDenied.
class Registry {
  public:
    virtual ~Registry() = default;

    virtual RegStatus RegOpenKeyEx(RegHandle key, const char* subKey, std::uint32_t options,
                                   std::uint32_t samDesired, RegHandle* result) = 0;
    virtual RegStatus RegCreateKeyEx(RegHandle key, const char* subKey, std::uint32_t reserved,
                                     const char* className, std::uint32_t options,
                                     std::uint32_t samDesired, const void* securityAttributes,
                                     RegHandle* result, std::uint32_t* disposition) = 0;
    virtual RegStatus RegQueryValueEx(RegHandle key, const char* valueName, std::uint32_t* reserved,
                                      std::uint32_t* type, std::uint8_t* data,
                                      std::uint32_t* dataSize) = 0;
    virtual RegStatus RegSetValueEx(RegHandle key, const char* valueName, std::uint32_t reserved,
                                    std::uint32_t type, const std::uint8_t* data,
                                    std::uint32_t dataSize) = 0;
    virtual RegStatus RegCloseKey(RegHandle key) = 0;

    // Why the earliest write since the last call failed, as "<where>: <reason>" (where = the
    // file or key, reason = the system's words); empty when every write succeeded. Taking it
    // clears it.
    virtual std::optional<std::string> takeWriteFailure() = 0;

    // From holdWrites() on, writes change the store only at saveHeldWrites(), all at once; a
    // store whose every write is cheap has nothing to hold. A failure is reported by
    // takeWriteFailure() either way.
    virtual void holdWrites() {}
    virtual void saveHeldWrites() {}

    // What saves killed before they were done left beside the store.
    virtual void removeLeftovers() {}
};

// Holds the registry's writes while it lives, then saves them as one.
class HeldWrites {
  public:
    explicit HeldWrites(Registry& registry) : registry_(registry) { registry_.holdWrites(); }
    ~HeldWrites() { registry_.saveHeldWrites(); }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

  private:
    Registry& registry_;
};

// The current user's real store: the registry on Windows, a file elsewhere.
std::unique_ptr<Registry> makeUserRegistry();

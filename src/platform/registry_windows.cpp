// The real registry of the current user, through advapi32.
#include "platform/windows_api.h"

#include <map>
#include <string>
#include <utility>

#include "platform/registry.h"

namespace {

constexpr const char* kRootName = "HKEY_CURRENT_USER";

// The system's words for an error code, without the trailing line break.
std::string systemMessage(LONG status) {
    // Every path recorded for an open key starts with this name, so a reported write failure reads
    // as the full key path, for example HKEY_CURRENT_USER\Software\X: followed by the system's
    // message.
    char buffer[512] = {};
    // FormatMessageA returns 0 when it finds no text for the code, which leaves the string empty
    // and falls through to the "error N" form below.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(status), 0, buffer,
                                        static_cast<DWORD>(sizeof buffer), nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(status) : text;
}

// A null or empty subKey keeps the parent's path, so a handle opened on the key itself reports
// under the parent's name; "HKEY_CURRENT_USER" with "Software\A" gives
// "HKEY_CURRENT_USER\Software\A".
std::string subKeyPath(const std::string& parent, const char* subKey) {
    return subKey != nullptr && *subKey != '\0' ? parent + "\\" + subKey : parent;
}

// Windows handles are pointers; callers see 32-bit numbers that map to them.
class WindowsRegistry : public Registry {
  public:
    WindowsRegistry() = default;
    // Copying is ruled out because the destructor closes every HKEY in keys_, and a copy would
    // close them twice.
    WindowsRegistry(const WindowsRegistry&) = delete;
    WindowsRegistry& operator=(const WindowsRegistry&) = delete;

    // root_ is not in keys_, so the predefined HKEY_CURRENT_USER handle is never closed here.
    ~WindowsRegistry() override {
        for (const auto& entry : keys_) {
            ::RegCloseKey(entry.second.hkey);
        }
    }

    RegStatus RegOpenKeyEx(RegHandle key, const char* subKey, std::uint32_t options,
                           std::uint32_t samDesired, RegHandle* result) override {
        // *result is cleared before any other check, so a caller never keeps a stale handle number
        // after a failed open.
        if (result == nullptr) {
            return kRegInvalidParameter;
        }
        *result = kRegNoKey;
        const OpenKey* parent = find(key);
        if (parent == nullptr) {
            return kRegInvalidHandle;
        }
        HKEY opened = nullptr;
        const LONG status = ::RegOpenKeyExA(parent->hkey, subKey, static_cast<DWORD>(options),
                                            static_cast<REGSAM>(samDesired), &opened);
        // Only successful opens get a handle number; a failed open is not recorded as a write
        // failure, while creates and sets are.
        if (status == ERROR_SUCCESS) {
            *result = remember(opened, subKeyPath(parent->path, subKey));
        }
        return static_cast<RegStatus>(status);
    }

    RegStatus RegCreateKeyEx(RegHandle key, const char* subKey, std::uint32_t reserved,
                             const char* className, std::uint32_t options, std::uint32_t samDesired,
                             const void* securityAttributes, RegHandle* result,
                             std::uint32_t* disposition) override {
        if (result == nullptr) {
            return kRegInvalidParameter;
        }
        *result = kRegNoKey;
        const OpenKey* parent = find(key);
        if (parent == nullptr) {
            return kRegInvalidHandle;
        }
        const std::string path = subKeyPath(parent->path, subKey);
        HKEY created = nullptr;
        DWORD createdHow = 0;
        const LONG status = ::RegCreateKeyExA(
            parent->hkey, subKey, static_cast<DWORD>(reserved), const_cast<LPSTR>(className),
            static_cast<DWORD>(options), static_cast<REGSAM>(samDesired),
            static_cast<LPSECURITY_ATTRIBUTES>(const_cast<void*>(securityAttributes)), &created,
            &createdHow);
        // Creating a key counts as a write, so its failure is kept for takeWriteFailure along with
        // the path it was meant to have.
        if (status != ERROR_SUCCESS) {
            recordFailure(path, status);
            return static_cast<RegStatus>(status);
        }
        if (disposition != nullptr) {
            *disposition = static_cast<std::uint32_t>(createdHow);
        }
        *result = remember(created, path);
        return kRegSuccess;
    }

    RegStatus RegQueryValueEx(RegHandle key, const char* valueName, std::uint32_t* reserved,
                              std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* dataSize) override {
        const OpenKey* open = find(key);
        if (open == nullptr) {
            return kRegInvalidHandle;
        }
        // Only a null reserved pointer is accepted; the value is never passed on, and the call
        // always gets nullptr.
        if (reserved != nullptr) {
            return kRegInvalidParameter;
        }
        DWORD valueType = 0;
        // The size goes through a DWORD because the caller's pointer is a uint32_t. On
        // ERROR_MORE_DATA the system writes the size needed, which is passed back along with the
        // type so the caller can retry with a larger buffer.
        DWORD size = dataSize != nullptr ? static_cast<DWORD>(*dataSize) : 0;
        const LONG status = ::RegQueryValueExA(open->hkey, valueName, nullptr, &valueType, data,
                                               dataSize != nullptr ? &size : nullptr);
        if (type != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
            *type = static_cast<std::uint32_t>(valueType);
        }
        if (dataSize != nullptr && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
            *dataSize = static_cast<std::uint32_t>(size);
        }
        return static_cast<RegStatus>(status);
    }

    RegStatus RegSetValueEx(RegHandle key, const char* valueName, std::uint32_t reserved,
                            std::uint32_t type, const std::uint8_t* data,
                            std::uint32_t dataSize) override {
        const OpenKey* open = find(key);
        if (open == nullptr) {
            return kRegInvalidHandle;
        }
        const LONG status =
            ::RegSetValueExA(open->hkey, valueName, static_cast<DWORD>(reserved),
                             static_cast<DWORD>(type), data, static_cast<DWORD>(dataSize));
        if (status != ERROR_SUCCESS) {
            recordFailure(open->path, status);
        }
        return static_cast<RegStatus>(status);
    }

    RegStatus RegCloseKey(RegHandle key) override {
        // Closing the root always succeeds and changes nothing, matching find(), which always
        // resolves it without keys_.
        if (key == kHkeyCurrentUser) {
            return kRegSuccess;
        }
        const auto found = keys_.find(key);
        if (found == keys_.end()) {
            return kRegInvalidHandle;
        }
        const LONG status = ::RegCloseKey(found->second.hkey);
        // The entry is erased even when the close fails, so the handle number is gone either way.
        keys_.erase(found);
        return static_cast<RegStatus>(status);
    }

    std::optional<std::string> takeWriteFailure() override {
        // Hands over the first failure since the last call and clears it, so the next write starts
        // a fresh report.
        return std::exchange(writeFailure_, std::nullopt);
    }

  private:
    struct OpenKey {
        HKEY hkey = nullptr;
        std::string path;
    };

    // The pointer stays valid while other keys are added, because std::map nodes do not move.
    const OpenKey* find(RegHandle key) const {
        if (key == kHkeyCurrentUser) {
            return &root_;
        }
        const auto found = keys_.find(key);
        return found != keys_.end() ? &found->second : nullptr;
    }

    RegHandle remember(HKEY hkey, std::string path) {
        const RegHandle handle = nextHandle_;
        // Numbers start at 0x100 and grow by 4 on every open and never go back, so a closed
        // handle's number is never reused: 0x100, 0x104, 0x108.
        nextHandle_ += 4;
        keys_.emplace(handle, OpenKey{hkey, std::move(path)});
        return handle;
    }

    void recordFailure(const std::string& path, LONG status) {
        // Only the first failure is kept; later ones are dropped until takeWriteFailure clears it.
        if (!writeFailure_) {
            writeFailure_ = path + ": " + systemMessage(status);
        }
    }

    OpenKey root_{HKEY_CURRENT_USER, kRootName};
    std::map<RegHandle, OpenKey> keys_;
    RegHandle nextHandle_ = 0x100;
    std::optional<std::string> writeFailure_;
};

}  // namespace

std::unique_ptr<Registry> makeUserRegistry() {
    return std::make_unique<WindowsRegistry>();
}

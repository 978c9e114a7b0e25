// The registry of platforms without one: a file in the registry editor's export format.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_file.h"
#include "platform/registry.h"

class RegDocument;

// Whether a file read at readAt (nanoseconds since 1970) is known by its stamp alone until the
// stamp changes: only when it last changed well before it was read. A file system keeps times in
// steps (FAT in two seconds) and by a clock that may lag the system's, so a file changed shortly
// before it was read could change again and keep its times. Times the file system does not keep,
// or keeps at nothing, never tell: such a file is read again and known by its content.
bool settledWhenRead(const FileStamp& stamp, std::int64_t readAt);

class FileRegistry : public Registry {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // The stamp of the file as opened; tests play a file system that keeps no times.
    using Stamper = std::function<std::optional<FileStamp>(const DataFile& file)>;

    // writer lets tests interrupt a save half-way; now lets them say how long ago the file
    // changed (see load()).
    explicit FileRegistry(std::filesystem::path file, FileWriter writer = writeAllBytes,
                          Clock now = std::chrono::system_clock::now,
                          Stamper stamper = stampOfFile);
    ~FileRegistry() override;

    RegStatus RegOpenKeyEx(RegHandle key, const char* subKey, std::uint32_t options,
                           std::uint32_t samDesired, RegHandle* result) override;
    RegStatus RegCreateKeyEx(RegHandle key, const char* subKey, std::uint32_t reserved,
                             const char* className, std::uint32_t options, std::uint32_t samDesired,
                             const void* securityAttributes, RegHandle* result,
                             std::uint32_t* disposition) override;
    RegStatus RegQueryValueEx(RegHandle key, const char* valueName, std::uint32_t* reserved,
                              std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* dataSize) override;
    RegStatus RegSetValueEx(RegHandle key, const char* valueName, std::uint32_t reserved,
                            std::uint32_t type, const std::uint8_t* data,
                            std::uint32_t dataSize) override;
    RegStatus RegCloseKey(RegHandle key) override;
    std::optional<std::string> takeWriteFailure() override;
    // The file is read once for the held writes and saved once.
    void holdWrites() override;
    void saveHeldWrites() override;
    void removeLeftovers() override;

    const std::filesystem::path& file() const { return file_; }

    static std::optional<FileStamp> stampOfFile(const DataFile& file) { return file.stamp(); }

  private:
    struct Loaded;
    struct Parsed;
    struct OpenKey {
        std::string path;
        std::uint32_t access = 0;  // the rights the handle holds
    };

    Loaded load() const;
    Loaded loadForChange() const;
    RegDocument& documentOf(std::string bytes) const;
    Loaded& openChange();
    bool closeChange(bool changed);
    bool save(Loaded& loaded);
    void recordFailure(const std::string& reason);
    const OpenKey* find(RegHandle key) const;
    RegHandle openHandle(std::string path, std::uint32_t samDesired);

    std::filesystem::path file_;
    FileWriter writer_;
    Clock now_;
    Stamper stamper_;
    OpenKey root_;
    std::map<RegHandle, OpenKey> keys_;
    RegHandle nextHandle_ = 0x100;
    std::optional<std::string> writeFailure_;
    mutable std::unique_ptr<Parsed> parsed_;
    // The change being made: the file as read for it, and its document.
    std::unique_ptr<Loaded> change_;
    bool holding_ = false;
    bool heldChanged_ = false;
};

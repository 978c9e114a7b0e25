#include "platform/registry_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/registry_format.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

bool isMissing(std::error_code error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

std::string subKeyPath(const std::string& parent, const char* subKey) {
    std::string_view sub = subKey != nullptr ? subKey : "";
    while (sub.ends_with('\\')) {
        sub.remove_suffix(1);
    }
    return sub.empty() ? parent : parent + "\\" + std::string(sub);
}

// The rights a key handle opened with `desired` holds, the generic rights mapped as for keys.
std::uint32_t grantedAccess(std::uint32_t desired) {
    std::uint32_t granted = desired;
    if ((desired & (kGenericAll | kMaximumAllowed)) != 0) {
        granted |= kKeyAllAccess;
    }
    if ((desired & (kGenericRead | kGenericExecute)) != 0) {
        granted |= kKeyRead;
    }
    if ((desired & kGenericWrite) != 0) {
        granted |= kKeyWrite;
    }
    return granted;
}

}  // namespace

// The document of the bytes last read or saved. The bytes themselves are not kept: their size
// and hash tell them apart from others read later.
struct FileRegistry::Parsed {
    std::size_t size = 0;
    std::size_t hash = 0;
    RegDocument document;
    // The file these bytes were read from, where it was settled when read (see load()): while
    // it has this stamp, its bytes are these and need not be read again.
    std::optional<FileStamp> stamp;
};

struct FileRegistry::Loaded {
    RegDocument& document;  // the cached document of the bytes read
    // Set when the file is there but cannot be read, or cannot be saved: writing would lose what
    // it holds.
    std::optional<std::string> error;
    // For a change: the file as opened and read, which the save replaces.
    std::optional<DataFile> file;
};

FileRegistry::~FileRegistry() = default;

FileRegistry::FileRegistry(fs::path file, FileWriter writer, Clock now, Stamper stamper)
    : file_(fs::absolute(std::move(file))),
      writer_(std::move(writer)),
      now_(std::move(now)),
      stamper_(std::move(stamper)),
      root_{std::string(kRootName), kKeyAllAccess} {}

RegStatus FileRegistry::RegOpenKeyEx(RegHandle key, const char* subKey, std::uint32_t,
                                     std::uint32_t samDesired, RegHandle* result) {
    if (result == nullptr) {
        return kRegInvalidParameter;
    }
    *result = kRegNoKey;
    const OpenKey* parent = find(key);
    if (parent == nullptr) {
        return kRegInvalidHandle;
    }
    std::string path = subKeyPath(parent->path, subKey);
    if (path != kRootName && !load().document.hasKey(path)) {
        return kRegNotFound;
    }
    *result = openHandle(std::move(path), samDesired);
    return kRegSuccess;
}

// Wine's advapi32 lets a parent handle without kKeyCreateSubKey create keys below it; so does
// this file.
RegStatus FileRegistry::RegCreateKeyEx(RegHandle key, const char* subKey, std::uint32_t,
                                       const char*, std::uint32_t, std::uint32_t samDesired,
                                       const void*, RegHandle* result, std::uint32_t* disposition) {
    if (result == nullptr) {
        return kRegInvalidParameter;
    }
    *result = kRegNoKey;
    const OpenKey* parent = find(key);
    if (parent == nullptr) {
        return kRegInvalidHandle;
    }
    std::string path = subKeyPath(parent->path, subKey);
    Loaded& loaded = openChange();
    const bool exists = path == kRootName || loaded.document.hasKey(path);
    if (!exists) {
        loaded.document.addSection(path);
    }
    if (!closeChange(!exists)) {
        return kRegCantWrite;
    }
    if (disposition != nullptr) {
        *disposition = exists ? kRegOpenedExistingKey : kRegCreatedNewKey;
    }
    *result = openHandle(std::move(path), samDesired);
    return kRegSuccess;
}

RegStatus FileRegistry::RegQueryValueEx(RegHandle key, const char* valueName,
                                        std::uint32_t* reserved, std::uint32_t* type,
                                        std::uint8_t* data, std::uint32_t* dataSize) {
    const OpenKey* open = find(key);
    if (open == nullptr) {
        return kRegInvalidHandle;
    }
    if ((open->access & kKeyQueryValue) == 0) {
        return kRegAccessDenied;
    }
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
        return kRegInvalidParameter;
    }
    const auto value = load().document.value(open->path, valueName != nullptr ? valueName : "");
    if (!value) {
        return kRegNotFound;
    }
    if (type != nullptr) {
        *type = value->type;
    }
    const auto size = static_cast<std::uint32_t>(value->bytes.size());
    if (dataSize == nullptr) {
        return kRegSuccess;
    }
    const std::uint32_t room = *dataSize;
    *dataSize = size;
    if (data == nullptr) {
        return kRegSuccess;
    }
    if (room < size) {
        return kRegMoreData;
    }
    std::memcpy(data, value->bytes.data(), size);
    return kRegSuccess;
}

RegStatus FileRegistry::RegSetValueEx(RegHandle key, const char* valueName, std::uint32_t,
                                      std::uint32_t type, const std::uint8_t* data,
                                      std::uint32_t dataSize) {
    const OpenKey* open = find(key);
    if (open == nullptr) {
        return kRegInvalidHandle;
    }
    if ((open->access & kKeySetValue) == 0) {
        recordFailure(std::generic_category().message(EACCES));
        return kRegAccessDenied;
    }
    if (data == nullptr && dataSize != 0) {
        return kRegInvalidParameter;
    }
    RegData value{type, {}};
    if (data != nullptr) {
        value.bytes.assign(reinterpret_cast<const char*>(data), dataSize);
    }
    Loaded& loaded = openChange();
    if (!loaded.document.setValue(open->path, valueName != nullptr ? valueName : "", value)) {
        closeChange(false);
        recordFailure("this value cannot be stored in this file so that it reads back");
        return kRegInvalidParameter;
    }
    return closeChange(true) ? kRegSuccess : kRegCantWrite;
}

RegStatus FileRegistry::RegCloseKey(RegHandle key) {
    if (key == kHkeyCurrentUser) {
        return kRegSuccess;
    }
    return keys_.erase(key) == 1 ? kRegSuccess : kRegInvalidHandle;
}

std::optional<std::string> FileRegistry::takeWriteFailure() {
    return std::exchange(writeFailure_, std::nullopt);
}

void FileRegistry::holdWrites() {
    holding_ = true;
}

// A failure is recorded; there is nobody to tell here.
void FileRegistry::saveHeldWrites() {
    holding_ = false;
    const std::unique_ptr<Loaded> change = std::move(change_);
    const bool changed = std::exchange(heldChanged_, false);
    if (!change || !changed) {
        return;
    }
    try {
        save(*change);
    } catch (const std::exception& e) {
        parsed_.reset();
        recordFailure(e.what());
    }
}

void FileRegistry::removeLeftovers() {
    removeLeftoverTempFiles(file_);
}

namespace {

// The file's bytes, or the reason they cannot be read; an absent file reads as empty.
std::optional<std::string> readAll(const DataFile& file, std::string& bytes) {
    if (const auto& failure = file.failure()) {
        return isMissing(failure->error) ? std::nullopt : std::optional(failure->error.message());
    }
    if (const std::error_code error = file.readAll(bytes)) {
        return error.message();
    }
    return std::nullopt;
}

}  // namespace

namespace {

constexpr std::chrono::seconds kSettledAfter{3};

std::int64_t nanosecondsSince1970(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

bool settledWhenRead(const FileStamp& stamp, std::int64_t readAt) {
    if (!stamp.timesKept || (stamp.modified == 0 && stamp.changed == 0)) {
        return false;
    }
    const auto settledBy = std::chrono::duration_cast<std::chrono::nanoseconds>(kSettledAfter);
    return stamp.changed < readAt - settledBy.count();
}

// Opened on every call, so writes from another program or screen are seen at once; read again
// only when the file is no longer the one read last. Reading the settings asks for one value at
// a time, and a big file would otherwise be read for each.
FileRegistry::Loaded FileRegistry::load() const {
    if (change_) {
        return {change_->document, std::nullopt, std::nullopt};  // held writes read back
    }
    const std::int64_t openedAt = nanosecondsSince1970(now_());
    const DataFile file = DataFile::open(file_, DataFile::Mode::Read);
    const std::optional<FileStamp> stamp = stamper_(file);
    if (parsed_ && stamp && parsed_->stamp == stamp) {
        return {parsed_->document, std::nullopt, std::nullopt};
    }
    std::string bytes;
    if (auto error = readAll(file, bytes)) {
        return {documentOf({}), std::move(error), std::nullopt};
    }
    RegDocument& document = documentOf(std::move(bytes));
    if (stamp && settledWhenRead(*stamp, openedAt)) {
        parsed_->stamp = stamp;
    }
    return {document, std::nullopt, std::nullopt};
}

// Parsed again only when the bytes differ from the last ones parsed.
RegDocument& FileRegistry::documentOf(std::string bytes) const {
    const std::size_t hash = std::hash<std::string_view>{}(bytes);
    if (!parsed_ || parsed_->size != bytes.size() || parsed_->hash != hash) {
        const std::size_t size = bytes.size();
        parsed_.reset();
        parsed_ = std::make_unique<Parsed>(
            Parsed{size, hash, RegDocument::parse(std::move(bytes)), std::nullopt});
    }
    parsed_->stamp.reset();
    return parsed_->document;
}

// Opened once for the read and the save, so the save replaces exactly what was read. A file
// that may be read but not written still loads, and the save then reports why it cannot be.
FileRegistry::Loaded FileRegistry::loadForChange() const {
    std::error_code folderError;
    fs::create_directories(file_.parent_path(), folderError);
    DataFile file = DataFile::open(file_, DataFile::Mode::Update);
    if (const auto& failure = file.failure()) {
        Loaded loaded = load();
        if (!loaded.error) {
            loaded.error = (folderError ? folderError : failure->error).message();
        }
        return loaded;
    }
    std::string bytes;
    if (auto error = readAll(file, bytes)) {
        return {documentOf({}), std::move(error), std::nullopt};
    }
    return {documentOf(std::move(bytes)), std::nullopt, std::move(file)};
}

// Read for its first write; while writes are held, later writes go to the same document.
FileRegistry::Loaded& FileRegistry::openChange() {
    if (!change_) {
        change_ = std::make_unique<Loaded>(loadForChange());
    }
    return *change_;
}

// Saved at once unless writes are held; a file that cannot be saved fails at once either way,
// and what was written to its document is forgotten when the writes end (see save()).
bool FileRegistry::closeChange(bool changed) {
    if (!holding_) {
        const std::unique_ptr<Loaded> change = std::move(change_);
        return !changed || save(*change);
    }
    heldChanged_ = heldChanged_ || changed;  // a change that cannot be saved is undone there
    if (changed && (change_->error || !change_->file)) {
        recordFailure(change_->error.value_or(std::generic_category().message(EBADF)));
        return false;
    }
    return true;
}

bool FileRegistry::save(Loaded& loaded) {
    // The document may hold the change that was not saved: it is parsed afresh next time.
    if (loaded.error || !loaded.file) {
        recordFailure(loaded.error.value_or(std::generic_category().message(EBADF)));
        parsed_.reset();
        return false;
    }
    const std::string bytes = loaded.document.serialize();
    if (const auto failure = loaded.file->replace(bytes, {writer_, {}, {}})) {
        recordFailure(failure->error.message());
        parsed_.reset();
        return false;
    }
    parsed_->size = bytes.size();
    parsed_->hash = std::hash<std::string_view>{}(bytes);
    parsed_->stamp.reset();  // the saved file is read once more, to be sure of its stamp
    return true;
}

void FileRegistry::recordFailure(const std::string& reason) {
    if (!writeFailure_) {
        writeFailure_ = file_.string() + ": " + reason;
    }
}

const FileRegistry::OpenKey* FileRegistry::find(RegHandle key) const {
    if (key == kHkeyCurrentUser) {
        return &root_;
    }
    const auto found = keys_.find(key);
    return found != keys_.end() ? &found->second : nullptr;
}

RegHandle FileRegistry::openHandle(std::string path, std::uint32_t samDesired) {
    const RegHandle handle = nextHandle_;
    nextHandle_ += 4;
    keys_.emplace(handle, OpenKey{std::move(path), grantedAccess(samDesired)});
    return handle;
}

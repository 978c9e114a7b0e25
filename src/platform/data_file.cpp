// The save of a data file, the same on every system; each step the system carries out is in
// data_file_posix.cpp or data_file_windows.cpp.
#include "platform/data_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "platform/data_file_p.h"

namespace fs = std::filesystem;

namespace data_file_system {

namespace {

// The 62 letters and digits a temporary file's suffix is drawn from; isOwnTempName accepts a
// suffix only if every character of it is in this set.
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

// Gives DataFileError values their messages; make_error_code below ties each value to this
// category.
class DataFileErrorCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "data file"; }
    std::string message(int error) const override {
        switch (static_cast<DataFileError>(error)) {
            case DataFileError::NotARegularFile:
                return "Not a regular file";
            case DataFileError::ReplacedMeanwhile:
                return "Replaced by another file while it was being saved";
            case DataFileError::ReadOnly:
                return "The file is read-only";
            case DataFileError::TooBig:
                return "The file is over 64 MiB, too big to be Pelorin's: it is kept as it is; "
                       "move it away to start a new one";
        }
        // Reached only for an int that is none of the enum's values.
        return "Unknown error";
    }
};

// The clock's tick count, XORed with 64 bits built from two 32-bit random_device draws, the first
// shifted into the high half. If random_device throws, only the clock's count is used.
std::uint64_t seed() {
    auto value = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        value ^= static_cast<std::uint64_t>(device()) << 32 | device();
    } catch (...) {
        // The clock alone still differs between calls; the exclusive create catches the rest.
    }
    return value;
}

// onStep may be empty; when it is set, it learns each step of a save just before that step runs.
void notify(const ReplaceOptions& options, SaveStep step) {
    if (options.onStep) {
        options.onStep(step);
    }
}

// A caller's writer, or the plain one where it gave none; 0 or the errno of the failure.
int writeWith(const FileWriter& writer, int fd, std::string_view bytes) {
    return writer ? writer(fd, bytes) : writeAllBytes(fd, bytes);
}

// Reports SaveStep::Sync before the flush, so an observer sees every sync, whether it comes from
// the temporary file or from the in-place write.
std::error_code syncFile(int fd, const ReplaceOptions& options) {
    notify(options, SaveStep::Sync);
    return syncFd(fd);
}

// Complete and flushed to the disk before it may replace anything; the file's mode comes last,
// so nobody else can read the new content while it is written. Closing can report a write the
// system deferred, so its result counts too.
std::error_code fillTempFile(int fd, std::string_view bytes, const ReplaceOptions& options,
                             const State& state) {
    std::error_code error;
    notify(options, SaveStep::Write);
    if (const int written = writeWith(options.writer, fd, bytes); written != 0) {
        error = errnoCode(written);
    }
    if (!error) {
        giveTargetsMode(fd, state);
        error = syncFile(fd, options);
    }
    // The file is closed even after a failed write or sync, but its error is kept only when
    // nothing failed earlier, so the first error is the one reported.
    if (const std::error_code closeError = closeFile(fd); !error) {
        error = closeError;
    }
    return error;
}

// Removes the temporary file and names it, within the target's folder, as the file the failure is
// about.
ReplaceFailure abandon(const State& state, const fs::path& temp, ReplaceStep step,
                       std::error_code error) {
    removeTemp(state, temp);
    return {step, error, state.inFolder(temp)};
}

std::optional<ReplaceFailure> replaceWithTemp(const TempFile& temp, const State& state,
                                              std::string_view bytes,
                                              const ReplaceOptions& options) {
    if (const std::error_code error = fillTempFile(temp.fd, bytes, options, state)) {
        return abandon(state, temp.name, ReplaceStep::WriteTemp, error);
    }
    if (options.beforeReplace && !options.beforeReplace(state.inFolder(temp.name))) {
        return abandon(state, temp.name, ReplaceStep::BeforeReplace, {});
    }
    // If the target changed after it was opened, no rename happens. The temporary file is removed,
    // and the failure names the target instead of the temporary file.
    if (const std::error_code error = stillTheOpenedFile(state)) {
        removeTemp(state, temp.name);
        return ReplaceFailure{ReplaceStep::Rename, error, state.path};
    }
    notify(options, SaveStep::Rename);
    if (const std::error_code error = renameOver(state, temp.name)) {
        return abandon(state, temp.name, ReplaceStep::Rename, error);
    }
    // By this point the rename has already happened, so the folder's sync result does not turn the
    // save into a failure.
    notify(options, SaveStep::SyncFolder);
    syncFolder(state);
    return std::nullopt;
}

// The new content over the old from the first byte, then cut to its length.
std::error_code overwrite(int fd, std::string_view bytes, const ReplaceOptions& options) {
    // Space for the full new length is asked for before the first byte is written; if that fails,
    // this function writes nothing.
    if (const std::error_code error = reserveSpace(fd, bytes.size())) {
        return error;
    }
    notify(options, SaveStep::Write);
    if (const int written = writeWith(options.writer, fd, bytes); written != 0) {
        return errnoCode(written);
    }
    // Cuts off what is left of the old content: an old file of 100 bytes rewritten with 60 loses
    // bytes 60 to 99.
    if (const std::error_code error = setSize(fd, bytes.size())) {
        return error;
    }
    return syncFile(fd, options);
}

std::optional<ReplaceFailure> writeInPlace(State& state, std::string_view bytes,
                                           const ReplaceOptions& options) {
    std::error_code error;
    // No open descriptor means the target did not exist; createTarget makes it and stores its
    // descriptor in state.fd.
    if (state.fd < 0) {
        if (const int created = createTarget(state, state.fd); created != 0) {
            return ReplaceFailure{ReplaceStep::WriteInPlace, errnoCode(created), state.path};
        }
    } else {
        error = stillTheOpenedFile(state);
    }
    if (!error) {
        error = rewind(state.fd);
    }
    if (!error) {
        error = overwrite(state.fd, bytes, options);
    }
    if (const std::error_code closeError = closeFile(state.fd); !error) {
        error = closeError;
    }
    // The descriptor is closed above, so it is cleared here to keep State's destructor from
    // closing it a second time.
    state.fd = -1;
    if (error) {
        return ReplaceFailure{ReplaceStep::WriteInPlace, error, state.path};
    }
    return std::nullopt;
}

}  // namespace

std::error_code errnoCode(int error) {
    return {error, std::generic_category()};
}

std::error_code replacedMeanwhile() {
    return make_error_code(DataFileError::ReplacedMeanwhile);
}

// A bare name such as "notes.txt" has no parent path, so its folder is the current one, ".".
fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

NameSource::NameSource() : state_(seed()) {}

// Each of the six characters is picked by mix() modulo 62 from kNameLetters.
fs::path::string_type NameSource::next() {
    fs::path::string_type suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        suffix += static_cast<fs::path::value_type>(
            kNameLetters[static_cast<std::size_t>(mix() % kNameLetters.size())]);
    }
    return suffix;
}

// splitmix64
std::uint64_t NameSource::mix() {
    // The state advances by a fixed odd constant on each call, so successive calls mix different
    // inputs.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Example: with the prefix ".notes.txt.pelorin-", the name ".notes.txt.pelorin-aB3x9Z" matches,
// while the same prefix followed by five letters, or by "aB3x9_", does not.
bool isOwnTempName(const fs::path& name, const fs::path& prefix) {
    const fs::path::string_type& text = name.native();
    const fs::path::string_type& start = prefix.native();
    if (text.size() != start.size() + kSuffixLength || text.compare(0, start.size(), start) != 0) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start.size()), text.end(),
                       [](fs::path::value_type c) {
                           // A character is checked to be below 0x80 before it is narrowed to
                           // char, so a wide character on Windows cannot turn into an allowed
                           // letter.
                           return static_cast<std::uint32_t>(c) < 0x80 &&
                                  kNameLetters.find(static_cast<char>(c)) != std::string_view::npos;
                       });
}

}  // namespace data_file_system

using namespace data_file_system;

// Lets a DataFile that is dropped without a replace still release its descriptor and the system
// file.
DataFile::State::~State() {
    closeFd(fd);
    closeSystemFile(*this);
}

std::error_code make_error_code(DataFileError error) {
    // A single static instance, since error codes compare their categories by identity.
    static const DataFileErrorCategory category;
    return {static_cast<int>(error), category};
}

DataFile::DataFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
DataFile::~DataFile() = default;

// Opening never throws; a failure is stored and is returned later by failure() and by replace().
// If openState had not resolved a path yet, the target as given is reported.
DataFile DataFile::open(const fs::path& target, Mode mode) {
    auto state = std::make_unique<State>();
    state->mode = mode;
    if (const std::error_code error = openState(*state, target)) {
        const fs::path& file = state->path.empty() ? target : state->path;
        state->failure = ReplaceFailure{ReplaceStep::OpenTarget, error, file};
    }
    return DataFile(std::move(state));
}

const std::optional<ReplaceFailure>& DataFile::failure() const {
    return state_->failure;
}

bool DataFile::exists() const {
    return state_->exists;
}

std::uint64_t DataFile::size() const {
    return state_->size;
}

std::optional<FileStamp> DataFile::stamp() const {
    return state_->exists && state_->fd >= 0 ? std::optional(stampOf(*state_)) : std::nullopt;
}

const fs::path& DataFile::path() const {
    return state_->path;
}

std::error_code DataFile::readAt(std::uint64_t offset, std::uint64_t length,
                                 std::string& bytes) const {
    if (state_->fd < 0) {
        // A target that does not exist reads as empty and succeeds. One that exists but has no
        // open descriptor gives EBADF.
        return state_->exists ? errnoCode(EBADF) : std::error_code();
    }
    return readAtFd(state_->fd, offset, length, bytes);
}

std::error_code DataFile::readAll(std::string& bytes) const {
    if (state_->size > kLargestDataFile) {
        return make_error_code(DataFileError::TooBig);
    }
    // Room for the whole file at once: growing by steps would hold two copies on the way.
    if (state_->size <= bytes.max_size() - bytes.size()) {
        bytes.reserve(bytes.size() + static_cast<std::size_t>(state_->size));
    }
    return readAt(0, UINT64_MAX, bytes);
}

std::optional<ReplaceFailure> DataFile::replace(std::string_view bytes,
                                                const ReplaceOptions& options) {
    State& state = *state_;
    // A failure from open is returned again on every call.
    if (state.failure) {
        return state.failure;
    }
    // Only a DataFile opened for Update may save, and only once. Because saved is set before any
    // work is done, even a failed save cannot be tried again on the same object.
    if (state.mode != Mode::Update || state.saved) {
        return ReplaceFailure{ReplaceStep::OpenTarget, errnoCode(EBADF), state.path};
    }
    state.saved = true;
    removeLeftovers(state);
    // If no temporary file can be created, the save falls back to writing the target in place.
    if (!state.inPlaceOnly) {
        const TempFile temp = createTempFile(state);
        if (!temp.error) {
            // Once a temporary file exists, the target's own descriptor is closed; only the
            // in-place path uses that descriptor.
            closeFd(state.fd);
            return replaceWithTemp(temp, state, bytes, options);
        }
    }
    return writeInPlace(state, bytes, options);
}

void removeLeftoverTempFiles(const fs::path& target) {
    State state;
    state.mode = DataFile::Mode::Read;
    // Leftovers are removed only when the target could be opened for reading.
    if (!openState(state, target)) {
        removeLeftovers(state);
    }
}

fs::path tempFileNamePrefix(const fs::path& target) {
    // The prefix is built from the file name alone, for example ".notes.txt.pelorin-" for
    // "dir/notes.txt". The leading dot hides such files on POSIX systems.
    fs::path prefix = ".";
    prefix += target.filename();
    prefix += ".pelorin-";
    return prefix;
}

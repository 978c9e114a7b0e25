#include "platform/windows_api.h"

#include "platform/registry_backends.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include "platform/registry_file.h"
#include "support/temp_dir.h"
#endif

namespace {

void requireAvailable(RegistryBackend backend) {
    const auto available = registryBackends();
    if (std::find(available.begin(), available.end(), backend) == available.end()) {
        throw std::invalid_argument("this system has no " + backendName(backend) + " registry");
    }
}

}  // namespace

#ifdef _WIN32

namespace {

// Unique across runs and processes, so a run never meets a key another run is using.
std::string uniqueKeyPath() {
    std::random_device random;
    return "software\\Pelorin-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(random());
}

void removeKey(const std::string& path) {
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace

// The test's key, removed before use (in case a crashed run left it) and after.
struct TestRegistry::Place {
    Place() { removeKey(keyPath); }
    ~Place() { removeKey(keyPath); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    std::string keyPath = uniqueKeyPath();
};

std::vector<RegistryBackend> registryBackends() {
    return {RegistryBackend::Windows};
}

TestRegistry::TestRegistry(RegistryBackend backend)
    : place_((requireAvailable(backend), std::make_unique<Place>())),
      keyPath_(place_->keyPath),
      registry_(makeUserRegistry()) {}

std::unique_ptr<Registry> TestRegistry::another() const {
    return makeUserRegistry();
}

#else

struct TestRegistry::Place {
    TempDir dir;
};

std::vector<RegistryBackend> registryBackends() {
    return {RegistryBackend::File};
}

TestRegistry::TestRegistry(RegistryBackend backend)
    : place_((requireAvailable(backend), std::make_unique<Place>())),
      keyPath_("software\\Pelorin-test"),
      registry_(std::make_unique<FileRegistry>(place_->dir / "user.reg")) {}

std::unique_ptr<Registry> TestRegistry::another() const {
    return std::make_unique<FileRegistry>(place_->dir / "user.reg");
}

#endif

// The store's handles close before its key or folder goes.
TestRegistry::~TestRegistry() {
    registry_.reset();
}

std::string backendName(RegistryBackend backend) {
    return backend == RegistryBackend::File ? "File" : "Windows";
}

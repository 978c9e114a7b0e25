// The registry tests' store on Windows: a key of the test's own in the current user's real
// registry.
#include "platform/windows_api.h"

#include <random>
#include <string>

#include "platform/registry_backends.h"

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

// The store's handles close before its key or folder goes.
TestRegistry::~TestRegistry() {
    registry_.reset();
}

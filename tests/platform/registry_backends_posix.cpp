// The registry tests' store off Windows: the settings file, in a folder of the test's own.
#include <memory>

#include "platform/registry_backends.h"
#include "platform/registry_file.h"
#include "support/temp_dir.h"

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

// The store's handles close before its key or folder goes.
TestRegistry::~TestRegistry() {
    registry_.reset();
}

// What the registry tests' stores share on every system.
#include "platform/registry_backends.h"

#include <algorithm>
#include <stdexcept>

// The constructors of TestRegistry call this first, so a backend this system lacks throws before
// any file or key is touched.
void requireAvailable(RegistryBackend backend) {
    const auto available = registryBackends();
    if (std::find(available.begin(), available.end(), backend) == available.end()) {
        throw std::invalid_argument("this system has no " + backendName(backend) + " registry");
    }
}

// Any backend other than File is named Windows.
std::string backendName(RegistryBackend backend) {
    return backend == RegistryBackend::File ? "File" : "Windows";
}

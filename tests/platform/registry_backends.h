// The stores the registry tests run against: FileRegistry over a temporary file everywhere but
// Windows, the real registry of the current user on Windows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/registry.h"

enum class RegistryBackend { File, Windows };

// The backends this system has (registry_backends_posix.cpp, registry_backends_windows.cpp).
std::vector<RegistryBackend> registryBackends();
std::string backendName(RegistryBackend backend);
// Throws std::invalid_argument unless this system has the backend.
void requireAvailable(RegistryBackend backend);

// One test's store. keyPath() is a key of the test's own under HKEY_CURRENT_USER that does not
// exist yet; it is gone again when the TestRegistry is.
class TestRegistry {
  public:
    explicit TestRegistry(RegistryBackend backend);
    ~TestRegistry();
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    Registry& registry() { return *registry_; }
    // A second store object over the same data, as another program would see it.
    std::unique_ptr<Registry> another() const;
    const std::string& keyPath() const { return keyPath_; }

  private:
    struct Place;  // what to remove afterwards: the temporary folder or the key

    std::unique_ptr<Place> place_;
    std::string keyPath_;
    std::unique_ptr<Registry> registry_;
};

// A test run once on every backend.
class RegistryBackendTest : public ::testing::TestWithParam<RegistryBackend> {
  protected:
    TestRegistry store{GetParam()};
    Registry& registry = store.registry();
};

// A table of cases run on every backend; Case has a label.
template <typename Case>
class RegistryBackendCaseTest : public ::testing::TestWithParam<std::tuple<RegistryBackend, Case>> {
  protected:
    const Case& testCase() const { return std::get<1>(this->GetParam()); }

    TestRegistry store{std::get<0>(this->GetParam())};
    Registry& registry = store.registry();
};

inline std::string backendLabel(const ::testing::TestParamInfo<RegistryBackend>& info) {
    return backendName(info.param);
}

template <typename Case>
std::string backendCaseLabel(
    const ::testing::TestParamInfo<std::tuple<RegistryBackend, Case>>& info) {
    return backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
}

template <typename Case, std::size_t N>
auto onEveryBackend(const Case (&cases)[N]) {
    return ::testing::Combine(::testing::ValuesIn(registryBackends()), ::testing::ValuesIn(cases));
}

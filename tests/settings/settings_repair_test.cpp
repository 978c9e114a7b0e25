/*
 * Runs repairSettings on a store holding one case's value on every backend. It checks what the
 * value reads as afterwards, how many names the repair returns, and that no write failed. A second
 * run must find nothing more to repair. Two more tests cover a full store and an empty one: only
 * refused values are rewritten, in place, and other values, such as an unrelated "Family", are
 * left alone. Absent settings are never created.
 */
#include "settings/settings_repair.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_backends.h"
#include "settings/repair_cases.h"
#include "support/stored_registry_value.h"

namespace {

using namespace std::string_literals;

// Reads through the key path, so a missing key or value gives an empty RegValue.
reg::RegValue read(Registry& registry, const std::string& keyPath, const char* name) {
    return reg::ReadKeyValue(registry, kHkeyCurrentUser, keyPath, name);
}

using RepairTest = RegistryBackendCaseTest<RepairCase>;

// Refused cases must read as the default afterwards, and the rest must read unchanged, including
// the binary case's empty value.
TEST_P(RepairTest, PutsBackTheDefaultOfARefusedValueOnly) {
    const RepairCase& c = testCase();
    ASSERT_EQ(storeValue(registry, store.keyPath(), c.name, c.type, c.bytes), kRegSuccess);
    const std::vector<std::string> repaired =
        repairSettings(registry, store.keyPath(), c.separator);
    EXPECT_EQ(read(registry, store.keyPath(), c.name), c.after);
    // The repair returns one name for each value it rewrote, so a single stored value gives one
    // name or none.
    EXPECT_EQ(repaired.size(), c.refused ? 1u : 0u);
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
    // Run again, the repaired store is left as it is.
    EXPECT_TRUE(repairSettings(registry, store.keyPath(), c.separator).empty());
}

INSTANTIATE_TEST_SUITE_P(Values, RepairTest, onEveryBackend(kRepairCases),
                         backendCaseLabel<RepairCase>);

using RepairWholeTest = RegistryBackendTest;

// Only Learn_Time "11" and Animat_OFF "9" are refused; the other three settings and "Family" must
// survive unchanged.
TEST_P(RepairWholeTest, KeepsTheOtherSettingsAndValuesBesideThem) {
    const std::string& key = store.keyPath();
    ASSERT_EQ(storeValue(registry, key, "Learn_Time", kRegSz, "11"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, key, "Test_Number", kRegSz, "7"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, key, "Test_DontAsk", kRegSz, "1"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, key, "Exam_min", kRegSz, "300"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, key, "Animat_OFF", kRegSz, "9"), kRegSuccess);
    ASSERT_EQ(storeValue(registry, key, "Family", kRegSz, "Ann"), kRegSuccess);
    // The names come back in this order, Learn_Time before Animat_OFF.
    EXPECT_EQ(repairSettings(registry, key, "."),
              (std::vector<std::string>{"Learn_Time", "Animat_OFF"}));
    // Read back in lower case: the rewrites are found case-blind, under the names they were stored
    // with.
    EXPECT_EQ(read(registry, key, "learn_time"), reg::RegValue("3"s));
    EXPECT_EQ(read(registry, key, "test_number"), reg::RegValue("7"s));
    EXPECT_EQ(read(registry, key, "test_dontask"), reg::RegValue("1"s));
    EXPECT_EQ(read(registry, key, "exam_min"), reg::RegValue("300"s));
    EXPECT_EQ(read(registry, key, "animat_off"), reg::RegValue("0"s));
    EXPECT_EQ(read(registry, key, "family"), reg::RegValue("Ann"s));
}

// On an empty store nothing is reported and no default is written for any of the five settings.
TEST_P(RepairWholeTest, MissingSettingsStayMissing) {
    EXPECT_TRUE(repairSettings(registry, store.keyPath(), ".").empty());
    for (const char* name :
         {"Learn_Time", "Test_Number", "Test_DontAsk", "Exam_min", "Animat_OFF"}) {
        EXPECT_EQ(read(registry, store.keyPath(), name), reg::RegValue()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RepairWholeTest, ::testing::ValuesIn(registryBackends()),
                         backendLabel);

}  // namespace

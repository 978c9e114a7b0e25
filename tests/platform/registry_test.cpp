// The settings store on every system behaves as advapi32's registry calls do: the real registry
// on Windows, the settings file elsewhere (registry_backends.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry_backends.h"
#include "platform/registry_calls.h"

namespace {

using namespace std::string_literals;
using namespace registry_calls;

// ---- Every backend: the calls behave as advapi32's ------------------------------------------

using RegistryTest = RegistryBackendTest;

TEST_P(RegistryTest, MissingKeyIsNotFoundUntilCreated) {
    const std::string path = store.keyPath();
    // Starts at 99 so the test can see that a failed open resets the handle to kRegNoKey.
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, kAccess, &key),
              kRegNotFound);
    EXPECT_EQ(key, kRegNoKey);

    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(registry, key, disposition, path), kRegSuccess);
    EXPECT_NE(key, kRegNoKey);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(registry.RegCloseKey(key), kRegSuccess);

    // Opening the same path in upper case finds the existing key, so key paths match whatever
    // their case.
    ASSERT_EQ(createKey(registry, key, disposition, upperCase(path)), kRegSuccess);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    EXPECT_NE(openKey(registry, path), kRegNoKey);
}

struct OpenCase {
    const char* label;
    // An empty path stands for the test's key itself.
    const char* path;  // below the test's key
    RegStatus status;
};

using RegistryOpenTest = RegistryBackendCaseTest<OpenCase>;

TEST_P(RegistryOpenTest, KeyExistsOnceItOrASubKeyIsCreated) {
    // Two keys are created below the test key: Pelorin, and Deep under Other.
    createdKey(registry, store.keyPath() + "\\Pelorin");
    createdKey(registry, store.keyPath() + "\\Other\\Deep");
    const std::string below = testCase().path;
    const std::string path = store.keyPath() + (below.empty() ? "" : "\\" + below);
    RegHandle key = 99;
    EXPECT_EQ(registry.RegOpenKeyEx(kHkeyCurrentUser, path.c_str(), 0, kAccess, &key),
              testCase().status);
    // The handle is set exactly when the open succeeds.
    EXPECT_EQ(key == kRegNoKey, testCase().status != kRegSuccess);
}

// "other" opens because creating Other\Deep also made Other; "Pel" fails because a name prefix is
// not a key; "Deep" fails because it lives under Other, not directly below the test key.
const OpenCase kOpenCases[] = {
    {"Key", "Pelorin", kRegSuccess},
    {"KeyInOtherCase", "PELORIN", kRegSuccess},
    {"TrailingBackslash", "Pelorin\\", kRegSuccess},
    {"ParentOfACreatedKey", "other", kRegSuccess},
    {"TestKeyItself", "", kRegSuccess},
    {"NamePrefix", "Pel", kRegNotFound},
    {"BelowADeepestKey", "Other\\Deep\\More", kRegNotFound},
    {"SubKeyNameAlone", "Deep", kRegNotFound},
};

INSTANTIATE_TEST_SUITE_P(Paths, RegistryOpenTest, onEveryBackend(kOpenCases),
                         backendCaseLabel<OpenCase>);

// name is written, readName is the same name in another case, and bytes is what the read must
// return.
struct ValueCase {
    const char* label;
    const char* name;
    std::uint32_t type;
    std::string data;
    const char* readName;
    std::string bytes;  // read back
};

using RegistryValueTest = RegistryBackendCaseTest<ValueCase>;

TEST_P(RegistryValueTest, ValueWrittenReadsBackUnderAnyCaseOfItsName) {
    const ValueCase& c = testCase();
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, c.name, c.type, c.data), kRegSuccess);

    // Reads through a second handle from openKey, so the value must be visible beyond the handle
    // that wrote it.
    const RegHandle other = openKey(registry, store.keyPath());
    const Queried back = query(registry, other, c.readName);
    EXPECT_EQ(back.status, kRegSuccess);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.bytes, c.bytes);
    // A successful write leaves no pending write failure.
    EXPECT_EQ(registry.takeWriteFailure(), std::nullopt);
}

// The dword holds 300 as little-endian bytes 2c 01; OddSizedDword keeps its two bytes as given,
// with no padding; the multi-string and binary data come back byte for byte.
const ValueCase kValueCases[] = {
    // The store counts a NUL after text written without one.
    {"Text", "Learn_Time", kRegSz, "3", "LEARN_time", "3\0"s},
    {"TextWithItsNul", "Learn_Time", kRegSz, "3\0"s, "learn_time", "3\0"s},
    {"TextWithQuoteAndBackslash", "Pa\"th", kRegSz, "c:\\dir \"x\"", "pA\"TH", "c:\\dir \"x\"\0"s},
    {"DefaultValue", "", kRegSz, "d", "", "d\0"s},
    {"Dword", "Exam_min", kRegDword, "\x2c\x01\0\0"s, "exam_MIN", "\x2c\x01\0\0"s},
    {"OddSizedDword", "x", kRegDword, "\x2a\0"s, "X", "\x2a\0"s},
    {"Binary", "x", kRegBinary, "\x01\xff"s, "x", "\x01\xff"s},
    {"EmptyBinary", "x", kRegBinary, "", "x", ""},
    {"MultiString", "x", kRegMultiSz, "A\0B\0\0"s, "x", "A\0B\0\0"s},
};

INSTANTIATE_TEST_SUITE_P(Values, RegistryValueTest, onEveryBackend(kValueCases),
                         backendCaseLabel<ValueCase>);

TEST_P(RegistryTest, EmptyTextReadsAsNoCharacters) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "x", kRegSz, ""), kRegSuccess);
    const Queried back = query(registry, key, "x");
    EXPECT_EQ(back.status, kRegSuccess);
    EXPECT_EQ(back.type, kRegSz);
    // The file cannot tell "" stored with a NUL from "" stored without; it always has the NUL.
    EXPECT_EQ(back.bytes, GetParam() == RegistryBackend::File ? "\0"s : ""s);
}

TEST_P(RegistryTest, RewriteUnderAnotherCaseReplacesTheValue) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "learn_time", kRegSz, "5"), kRegSuccess);
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "1"), kRegSuccess);
    // The third write reaches Learn_Time under another case, replacing both its type and its
    // bytes, while Exam_min stays as it was.
    ASSERT_EQ(setValue(registry, key, "Learn_Time", kRegDword, "\x0a\0\0\0"s), kRegSuccess);
    const Queried back = query(registry, key, "LEARN_TIME");
    EXPECT_EQ(back.type, kRegDword);
    EXPECT_EQ(back.bytes, "\x0a\0\0\0"s);
    EXPECT_EQ(query(registry, key, "exam_min").bytes, "1\0"s);
}

TEST_P(RegistryTest, QueryReportsSizeThenFillsABufferOfThatSize) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "300"), kRegSuccess);
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    // With no buffer, the query reports only the type and the size needed: four bytes for "300"
    // plus its NUL.
    ASSERT_EQ(registry.RegQueryValueEx(key, "EXAM_MIN", nullptr, &type, nullptr, &size),
              kRegSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 4u);

    std::array<std::uint8_t, 8> buffer = {};
    buffer.fill(0xEE);
    // Three bytes are too few, so the query returns kRegMoreData and sets size to the four bytes
    // it needs.
    size = 3;
    EXPECT_EQ(registry.RegQueryValueEx(key, "exam_min", nullptr, nullptr, buffer.data(), &size),
              kRegMoreData);
    EXPECT_EQ(size, 4u);
    size = static_cast<std::uint32_t>(buffer.size());
    EXPECT_EQ(registry.RegQueryValueEx(key, "exam_min", nullptr, nullptr, buffer.data(), &size),
              kRegSuccess);
    EXPECT_EQ(size, 4u);
    // Five bytes are read back: the four of the value, then one byte still holding the 0xEE fill,
    // which shows nothing was written past the reported size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 5), "300\0\xEE"s);
}

TEST_P(RegistryTest, MissingValueIsNotFound) {
    const RegHandle key = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, key, "y", kRegSz, "1"), kRegSuccess);
    std::uint32_t type = 77;
    std::uint32_t size = 77;
    // A value named "y" in the key must not make "x" found.
    EXPECT_EQ(registry.RegQueryValueEx(key, "x", nullptr, &type, nullptr, &size), kRegNotFound);
}

TEST_P(RegistryTest, NoKeyAndClosedKeysAreRefused) {
    const RegHandle created = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, created, "x", kRegSz, "1"), kRegSuccess);
    const RegHandle closed = openKey(registry, store.keyPath());
    ASSERT_NE(closed, kRegNoKey);
    ASSERT_EQ(registry.RegCloseKey(closed), kRegSuccess);
    // Both kRegNoKey and a closed handle are refused for query, set and close alike.
    for (const RegHandle key : {kRegNoKey, closed}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(query(registry, key, "x").status, kRegInvalidHandle);
        EXPECT_EQ(setValue(registry, key, "x", kRegSz, "2"), kRegInvalidHandle);
        EXPECT_EQ(registry.RegCloseKey(key), kRegInvalidHandle);
    }
    // The refused sets left the value written through the good handle unchanged.
    EXPECT_EQ(query(registry, created, "x").bytes, "1\0"s);
}

TEST_P(RegistryTest, OpenKeySeesWritesOfAnotherRegistry) {
    registry.RegCloseKey(createdKey(registry, store.keyPath()));
    const auto other = store.another();
    const RegHandle key = openKey(registry, store.keyPath());
    // Two registries over the same store: a write through one must be seen through a handle the
    // other already has open, and the other way round.
    const RegHandle otherKey = openKey(*other, store.keyPath());
    ASSERT_EQ(setValue(*other, otherKey, "Test_Number", kRegSz, "7"), kRegSuccess);
    EXPECT_EQ(query(registry, key, "test_number").bytes, "7\0"s);
    ASSERT_EQ(setValue(registry, key, "Exam_min", kRegSz, "5"), kRegSuccess);
    EXPECT_EQ(query(*other, otherKey, "test_number").bytes, "7\0"s);
    EXPECT_EQ(query(*other, otherKey, "exam_min").bytes, "5\0"s);
}

// RegistryTest runs once for each backend that registryBackends() lists.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryTest, ::testing::ValuesIn(registryBackends()),
                         backendLabel);

struct AccessCase {
    const char* label;
    std::uint32_t access;
    bool mayQuery;
    bool maySet;
};

using RegistryAccessTest = RegistryBackendCaseTest<AccessCase>;

// A key opened (or created) for some rights refuses the others, whatever the user may do.
TEST_P(RegistryAccessTest, HandleAllowsOnlyTheRightsItWasOpenedFor) {
    const AccessCase& c = testCase();
    const RegHandle full = createdKey(registry, store.keyPath());
    ASSERT_EQ(setValue(registry, full, "x", kRegSz, "1"), kRegSuccess);
    const RegHandle opened = openKey(registry, store.keyPath(), c.access);
    RegHandle created = kRegNoKey;
    std::uint32_t disposition = 0;
    // The key is also created with the same rights, so a handle from create is held to them just
    // as one from open is.
    ASSERT_EQ(createKey(registry, created, disposition, store.keyPath(), c.access), kRegSuccess);

    for (const RegHandle key : {opened, created}) {
        SCOPED_TRACE(key == opened ? "opened" : "created");
        ASSERT_NE(key, kRegNoKey);
        EXPECT_EQ(query(registry, key, "x").status, c.mayQuery ? kRegSuccess : kRegAccessDenied);
        EXPECT_EQ(setValue(registry, key, "y", kRegSz, "2"),
                  c.maySet ? kRegSuccess : kRegAccessDenied);
        // A refused set also records a write failure, while an allowed one records none.
        EXPECT_EQ(registry.takeWriteFailure().has_value(), !c.maySet);
    }
    // Value y exists afterwards only if some handle was allowed to set it.
    EXPECT_EQ(query(registry, full, "y").status, c.maySet ? kRegSuccess : kRegNotFound);
    EXPECT_EQ(query(registry, full, "x").bytes, "1\0"s);
}

// CreateSubKey alone allows neither query nor set. The generic read and execute rights allow
// query, generic write allows set, and generic all or maximum-allowed allow both.
const AccessCase kAccessCases[] = {
    {"Nothing", 0, false, false},
    {"QueryValue", kKeyQueryValue, true, false},
    {"SetValue", kKeySetValue, false, true},
    {"CreateSubKey", kKeyCreateSubKey, false, false},
    {"SettingsMask", 0x3F, true, true},
    {"KeyRead", kKeyRead, true, false},
    {"KeyWrite", kKeyWrite, false, true},
    {"KeyAllAccess", kKeyAllAccess, true, true},
    {"GenericRead", kGenericRead, true, false},
    {"GenericExecute", kGenericExecute, true, false},
    {"GenericWrite", kGenericWrite, false, true},
    {"GenericAll", kGenericAll, true, true},
    {"MaximumAllowed", kMaximumAllowed, true, true},
};

INSTANTIATE_TEST_SUITE_P(Masks, RegistryAccessTest, onEveryBackend(kAccessCases),
                         backendCaseLabel<AccessCase>);

}  // namespace

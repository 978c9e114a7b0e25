// Registry values as the tests and the fuzzers compare them.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/registry_format.h"

// A value as text, so that a mismatch prints readably.
inline std::string shown(const std::optional<RegData>& data) {
    if (!data) {
        return "(missing)";
    }
    std::string text = "type " + std::to_string(data->type) + ":";
    for (unsigned char byte : data->bytes) {
        text += " " + std::to_string(byte);
    }
    return text;
}

// What a value reads back as once written: text up to its first NUL, with that NUL.
inline RegData storedForm(const RegData& data) {
    if (data.type != kRegSz) {
        return data;
    }
    return {kRegSz, data.bytes.substr(0, data.bytes.find('\0')) + '\0'};
}

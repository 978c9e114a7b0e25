// The settings file: any file is read, one value is written into it and the file is read afresh.
// The value written must read back as written and every other value must read as before; a
// write that is refused changes nothing; a file read and written back unchanged keeps its bytes.
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/registry.h"
#include "platform/registry_format.h"
#include "support/reg_data_text.h"

namespace {

const std::string kKeys[] = {
    "HKEY_CURRENT_USER\\software\\Pelorin", "HKEY_CURRENT_USER\\Software\\PELORIN",
    "HKEY_CURRENT_USER\\software\\Other",   "HKEY_CURRENT_USER\\software\\Pelorin\\Sub",
    "HKEY_CURRENT_USER\\software",
};

const std::string kNames[] = {
    "",      "Learn_Time", "learn_time", "Test_Number", "Test_DontAsk", "Exam_min", "Animat_OFF",
    "Other", "x",          "X",          "\"",          "\\",           "@",        "a b=c",
};

const std::uint32_t kTypes[] = {kRegSz,      kRegSz,   kRegDword, kRegBinary, kRegExpandSz,
                                kRegMultiSz, kRegNone, 0x0B,      0xFFFF0001u};

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

struct Reading {
    std::vector<std::string> values;  // every key x name
    std::vector<bool> keys;
};

Reading readAll(const RegDocument& document) {
    Reading reading;
    for (const std::string& key : kKeys) {
        reading.keys.push_back(document.hasKey(key));
        for (const std::string& name : kNames) {
            reading.values.push_back(shown(document.value(key, name)));
        }
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string& key = input.pick(kKeys);
    const std::string& name = input.pick(kNames);
    const RegData value{input.pick(kTypes), input.takeLine(64)};
    const std::string file = input.takeRest();

    RegDocument document = RegDocument::parse(file);
    const std::string original = document.serialize();
    if (!file.starts_with("\xFF\xFE")) {
        require(original == file, "a file read and written unchanged keeps its bytes");
    }
    const Reading before = readAll(document);

    if (!document.setValue(key, name, value)) {
        require(document.serialize() == original, "a refused write changes nothing");
        const std::string text = value.bytes.substr(0, value.bytes.find('\0'));
        require(value.type == kRegSz && text.find_first_of("\r\n") != std::string::npos,
                "only text with a line break is refused", shown(value) + "\n" + original);
        return 0;
    }

    const std::string written = document.serialize();
    const RegDocument reloaded = RegDocument::parse(written);
    require(shown(reloaded.value(key, name)) == shown(storedForm(value)),
            "the written value reads back", written);
    require(reloaded.hasKey(key), "the key of the written value exists", written);
    const Reading after = readAll(reloaded);
    std::size_t at = 0;
    for (std::size_t k = 0; k < std::size(kKeys); ++k) {
        require(!before.keys[k] || after.keys[k], "a key stays", kKeys[k] + "\n" + written);
        for (const std::string& other : kNames) {
            if (!(sameNoCase(kKeys[k], key) && sameNoCase(other, name))) {
                require(after.values[at] == before.values[at], "every other value reads as before",
                        kKeys[k] + " " + other + "\n" + written);
            }
            ++at;
        }
    }
    require(RegDocument::parse(written).serialize() == written,
            "the written file reads and writes back unchanged", written);
    return 0;
}

// The settings file: any file is read, one value is written into it and the file is read afresh.
// The value written must read back as written and every other value must read as before; a
// write that is refused changes nothing; a file read and written back unchanged keeps its bytes,
// and a UTF-16 file stays UTF-16 in its byte order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/registry.h"
#include "platform/registry_format.h"
#include "support/reg_data_text.h"

namespace {

// The first two keys differ only in letter case. The check at the end treats any key equal to the
// written one, ignoring case, as that key.
const std::string kKeys[] = {
    "HKEY_CURRENT_USER\\software\\Pelorin", "HKEY_CURRENT_USER\\Software\\PELORIN",
    "HKEY_CURRENT_USER\\software\\Other",   "HKEY_CURRENT_USER\\software\\Pelorin\\Sub",
    "HKEY_CURRENT_USER\\software",
};

// Includes an empty name, names that differ only in case, and names with a quote, a backslash,
// '@', a space and '='.
const std::string kNames[] = {
    "",      "Learn_Time", "learn_time", "Test_Number", "Test_DontAsk", "Exam_min", "Animat_OFF",
    "Other", "x",          "X",          "\"",          "\\",           "@",        "a b=c",
};

// kRegSz appears twice, so it is picked twice as often as each other entry; the last two types are
// given as raw numbers.
const std::uint32_t kTypes[] = {kRegSz,      kRegSz,   kRegDword, kRegBinary, kRegExpandSz,
                                kRegMultiSz, kRegNone, 0x0B,      0xFFFF0001u};

// Lowers only ASCII A–Z. Every other byte, including bytes of multibyte text, must match exactly.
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

// Well-formed UTF-8: what a UTF-16 file can spell. Written here on its own, from the standard's
// table of byte ranges, so that it and the document's converter can catch each other.
bool isUtf8(std::string_view text) {
    // For each position, the lead byte decides the sequence length, and every following byte must
    // lie in its range. A length of 0 rejects the text, which is also what happens for lead bytes
    // 0x80..0xC1 and 0xF5..0xFF.
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) {
        // The bounds check makes a sequence cut short by the end of the text fail instead of
        // reading past it.
        return k < text.size() && at(k) >= lo && at(k) <= hi;
    };
    while (i < text.size()) {
        const unsigned c = at(i);
        std::size_t length = 0;
        if (c <= 0x7F) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms.
            // After 0xED it must be at most 0x9F, which rules out surrogates.
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = c == 0xED ? 0x9F : 0xBF;
            length = inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // After 0xF0 the second byte must be at least 0x90, which rules out overlong forms.
            // After 0xF4 it must be at most 0x8F, which keeps code points at or below U+10FFFF.
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
            length =
                inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF)
                    ? 4
                    : 0;
        }
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// values is key-major: the value of key k and name n is at k * size(kNames) + n. keys holds, for
// each entry of kKeys, whether the document has it.
struct Reading {
    std::vector<std::string> values;  // every key x name
    std::vector<bool> keys;
};

Reading readAll(const RegDocument& document) {
    Reading reading;
    for (const std::string& key : kKeys) {
        reading.keys.push_back(document.hasKey(key));
        for (const std::string& name : kNames) {
            // Each value is rendered with shown(), so before and after compare as plain strings.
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
    // A type from kTypes with at most one 64-byte input line as its bytes.
    const RegData value{input.pick(kTypes), input.takeLine(64)};
    const std::string file = input.takeRest();

    RegDocument document = RegDocument::parse(file);
    const std::string original = document.serialize();
    // A leading FF FE or FE FF marks a UTF-16 file, in one byte order or the other.
    const std::string_view bom = file.starts_with("\xFF\xFE")   ? "\xFF\xFE"
                                 : file.starts_with("\xFE\xFF") ? "\xFE\xFF"
                                                                : "";
    const bool utf16 = !bom.empty();
    // Only a file without a BOM must serialize byte for byte as read; a UTF-16 file may come back
    // with different bytes.
    if (!utf16) {
        require(original == file, "a file read and written unchanged keeps its bytes");
    }
    // A UTF-16 file must come back with the same BOM, and any other file must not gain one.
    require(utf16 ? original.starts_with(bom)
                  : !original.starts_with("\xFF\xFE") && !original.starts_with("\xFE\xFF"),
            "a file keeps its encoding and byte order", original);
    const Reading before = readAll(document);

    if (!document.setValue(key, name, value)) {
        require(document.serialize() == original, "a refused write changes nothing");
        // Only the text before the first NUL byte is checked for line breaks and for UTF-8.
        const std::string text = value.bytes.substr(0, value.bytes.find('\0'));
        const bool lineBreak = text.find_first_of("\r\n") != std::string::npos;
        // A refusal is allowed only for kRegSz text with CR or LF, or for text in a UTF-16 file
        // that is not well-formed UTF-8. Any other refusal fails the run.
        require(value.type == kRegSz && (lineBreak || (utf16 && !isUtf8(text))),
                "only text with a line break, or text a UTF-16 file cannot spell, is refused",
                shown(value) + "\n" + original);
        return 0;
    }

    const std::string written = document.serialize();
    const RegDocument reloaded = RegDocument::parse(written);
    // storedForm gives what the value is expected to become once stored, so it, not the raw value,
    // is compared.
    require(shown(reloaded.value(key, name)) == shown(storedForm(value)),
            "the written value reads back", written);
    require(reloaded.hasKey(key), "the key of the written value exists", written);
    const Reading after = readAll(reloaded);
    // Walks the values in the same key-major order that readAll filled them.
    std::size_t at = 0;
    for (std::size_t k = 0; k < std::size(kKeys); ++k) {
        require(!before.keys[k] || after.keys[k], "a key stays", kKeys[k] + "\n" + written);
        for (const std::string& other : kNames) {
            // Skips only the pair equal, ignoring case, to the written key and name; every other
            // pair must be unchanged.
            if (!(sameNoCase(kKeys[k], key) && sameNoCase(other, name))) {
                require(after.values[at] == before.values[at], "every other value reads as before",
                        kKeys[k] + " " + other + "\n" + written);
            }
            ++at;
        }
    }
    // The written file must be a fixed point: parsing and serializing it again gives the same
    // bytes.
    require(RegDocument::parse(written).serialize() == written,
            "the written file reads and writes back unchanged", written);
    return 0;
}

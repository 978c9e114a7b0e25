// Names for parametrised cases, so that ctest lists readable names that stay the same from
// build to build: letters, digits and underscores only.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Names a case after the `name` field of its parameter.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
        return std::string(test.param.name);
    }
};

namespace case_name_detail {

// The code point of the UTF-8 sequence at text[i], as "U066B"; moves i past it.
inline std::string codePointAt(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (++i; i < text.size() && --length > 0; ++i) {
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    char hex[12];
    std::snprintf(hex, sizeof hex, "U%04X", static_cast<unsigned>(code));
    return hex;
}

// An ASCII character as a part of a name: letters and digits as they are, others as words.
inline std::string asciiWord(char character) {
    struct Word {
        char character;
        const char* word;
    };
    static constexpr Word kWords[] = {{' ', "Space"}, {'\t', "Tab"},     {'.', "Point"},
                                      {',', "Comma"}, {'-', "Minus"},    {'+', "Plus"},
                                      {'&', "Amp"},   {'?', "Question"}, {'_', "_"}};
    if ((character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
        (character >= 'a' && character <= 'z')) {
        return std::string(1, character);
    }
    for (const Word& w : kWords) {
        if (w.character == character) {
            return w.word;
        }
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned>(character));
    return hex;
}

}  // namespace case_name_detail

// A case's description as its name: "big disc's centre, inside" is "BigDiscsCentreInside".
inline std::string camelCased(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const bool digit = c >= '0' && c <= '9';
        const bool lower = c >= 'a' && c <= 'z';
        if (digit || lower || (c >= 'A' && c <= 'Z')) {
            name += wordStart && lower ? static_cast<char>(c - 'a' + 'A') : c;
            wordStart = false;
        } else if (c != '\'') {
            wordStart = true;
        }
    }
    return name;
}

// A typed text as a case name: letters and digits stay, other characters become words
// ("-2.5" is "Minus2Point5", " " is "Space"), a character beyond ASCII its code point ("U066B").
inline std::string spelledText(std::string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            name += case_name_detail::codePointAt(text, i);
        } else {
            name += case_name_detail::asciiWord(text[i++]);
        }
    }
    return name;
}

// A number as a case name, in its shortest exact decimal form: -2.5 is "Minus2Point5".
template <class Number>
std::string spelledNumber(Number value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return spelledText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// A decimal separator as a case name: "WithPoint", "WithComma", "WithU066B", "WithNoSeparator".
inline std::string withSeparator(std::string_view separator) {
    return "With" + (separator.empty() ? std::string("NoSeparator") : spelledText(separator));
}

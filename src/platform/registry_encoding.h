// The encodings a settings file comes in, and its text as the settings document keeps it: UTF-8,
// with whatever the file holds that is no character kept as well, so that writing the text back
// gives the file's bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class RegEncoding : std::uint8_t {
    Utf8,         // no byte-order mark: the bytes are the text
    Utf8WithBom,  // EF BB BF
    Utf16Le,      // FF FE
    Utf16Be,      // FE FF
};

struct RegText {
    RegEncoding encoding = RegEncoding::Utf8;
    // UTF-8. From a UTF-16 file, a surrogate without its partner (another program's broken
    // text) is spelt as generalized UTF-8 spells it (WTF-8: ED A0..BF xx), so that it goes back
    // as the very same code unit.
    std::string text;
    // A UTF-16 file's odd last byte, which belongs to no code unit: written back after the text.
    std::string tail;
};

// The file's encoding by its byte-order mark, and its text. The bytes are taken over: a UTF-8
// file costs no copy.
RegText decodeRegFile(std::string fileBytes);

// The bytes of a file of text (as decodeRegFile gives it) in encoding, its mark first and tail
// last. Malformed UTF-8 in text becomes U+FFFD in a UTF-16 file.
std::string encodeRegFile(RegEncoding encoding, std::string_view text, std::string_view tail);

bool isUtf16(RegEncoding encoding);

// Text of a value as callers get it: a lone surrogate of a UTF-16 file (spelt as in RegText)
// reads as U+FFFD.
std::string withoutLoneSurrogates(std::string text);

// UTF-16LE code units (text in "hex(1):" data) as UTF-8; broken surrogates and a stray last byte
// become U+FFFD.
std::string utf16LeToUtf8(std::string_view bytes);

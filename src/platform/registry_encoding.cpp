/*
 * Turns a settings file's bytes into UTF-8 text and back into the same encoding. decodeRegFile
 * picks the encoding from the byte-order mark and converts UTF-16 to UTF-8. It keeps lone
 * surrogates in their WTF-8 spelling and sets an odd last byte aside as tail. encodeRegFile
 * reverses this from the recorded encoding, reading those WTF-8 surrogates back as their units and
 * appending tail, so both survive the round trip. withoutLoneSurrogates and utf16LeToUtf8 give
 * text with lone surrogates replaced by U+FFFD.
 */
#include "platform/registry_encoding.h"

#include <utility>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// Replaces what cannot be decoded: a malformed UTF-8 sequence, a stray last byte with no tail, or
// a lone surrogate where those are refused.
constexpr char32_t kReplacement = 0xFFFD;

// Surrogates included: a lone one is spelt as WTF-8 spells it.
void appendUtf8(std::string& out, char32_t c) {
    // Keeps only the low eight bits, which each branch has already shaped into a lead or
    // continuation byte.
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80) {
        out += byte(c);
    } else if (c < 0x800) {
        out += byte(0xC0 | (c >> 6));
        out += byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += byte(0xE0 | (c >> 12));
        out += byte(0x80 | ((c >> 6) & 0x3F));
        out += byte(0x80 | (c & 0x3F));
    } else {
        // Four bytes for anything from 0x10000 on. The callers here pass at most 0x10FFFF, the
        // largest value a surrogate pair yields.
        out += byte(0xF0 | (c >> 18));
        out += byte(0x80 | ((c >> 12) & 0x3F));
        out += byte(0x80 | ((c >> 6) & 0x3F));
        out += byte(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c < 0xE000;
}

// Code units of UTF-16 in either byte order. A pair becomes its character; a lone surrogate
// becomes loneSurrogate(unit), and a stray last byte, if any, is left in tail (or becomes U+FFFD
// where there is no tail to keep it).
template <typename LoneSurrogate>
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian, LoneSurrogate loneSurrogate,
                        std::string* tail) {
    const auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        // For big-endian the first byte is the high one; for little-endian the second is.
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    std::size_t at = 0;
    // Only whole two-byte units are read; an odd last byte is left over after the loop.
    for (; at + 1 < bytes.size(); at += 2) {
        char32_t c = unitAt(at);
        // A pair needs the next unit in full, so at + 3 must still lie inside the bytes.
        if (isHighSurrogate(c) && at + 3 < bytes.size() && isLowSurrogate(unitAt(at + 2))) {
            // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00);
            at += 2;
        } else if (isSurrogate(c)) {
            c = loneSurrogate(c);
        }
        appendUtf8(out, c);
    }
    // At most one byte can be left here, since the loop stops once fewer than two remain.
    if (at < bytes.size()) {
        if (tail != nullptr) {
            tail->assign(bytes.substr(at));
        } else {
            appendUtf8(out, kReplacement);
        }
    }
    return out;
}

// One character from the front of text and its length in bytes; U+FFFD for a malformed one. A
// lone surrogate spelt as WTF-8 spells it counts as a character where surrogates are allowed.
std::size_t decodeUtf8(std::string_view text, char32_t& c, bool surrogates) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. A continuation byte or anything higher gives 0.
    const std::size_t length = first < 0x80           ? 1
                               : (first >> 5) == 0x6  ? 2
                               : (first >> 4) == 0xE  ? 3
                               : (first >> 3) == 0x1E ? 4
                                                      : 0;
    c = kReplacement;
    // An unknown lead byte, or a sequence cut short by the end, consumes one byte as U+FFFD.
    if (length == 0 || length > text.size()) {
        return 1;
    }
    // Strips the length bits from the lead byte: the mask 0x7F >> length is 0x1F, 0x0F or 0x07 for
    // two, three or four bytes.
    char32_t code = length == 1 ? first : first & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // A byte that is not a continuation ends the sequence before it, so that byte is read
        // again as the start of the next one.
        if ((byte(i) & 0xC0) != 0x80) {
            return i;
        }
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    // The least code point each length may carry. An overlong form such as C0 80, which decodes to
    // 0, fails here and gives U+FFFD, while both its bytes are still consumed.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code >= kSmallest[length] && code <= 0x10FFFF && (surrogates || !isSurrogate(code))) {
        c = code;
    }
    return length;
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&out, bigEndian](char32_t unit) {
        const auto high = static_cast<char>((unit >> 8) & 0xFF);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    while (!text.empty()) {
        char32_t c = 0;
        // Surrogates are allowed so that the lone ones decodeRegFile kept in WTF-8 go back as the
        // same unit.
        text.remove_prefix(decodeUtf8(text, c, true));
        // Code points from 0x10000 on are split into a high and a low surrogate, 10 bits each.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace

RegText decodeRegFile(std::string fileBytes) {
    RegText decoded;
    const std::string_view bytes = fileBytes;
    // The two marks differ, so at most one UTF-16 test holds. Both marks are two bytes long, hence
    // the single substr below.
    const bool bigEndian = bytes.starts_with(kUtf16BeBom);
    if (bytes.starts_with(kUtf16LeBom) || bigEndian) {
        decoded.encoding = bigEndian ? RegEncoding::Utf16Be : RegEncoding::Utf16Le;
        // The identity function keeps each lone surrogate, and tail keeps an odd last byte, for
        // encodeRegFile to write back.
        decoded.text = utf16ToUtf8(
            bytes.substr(kUtf16LeBom.size()), bigEndian, [](char32_t unit) { return unit; },
            &decoded.tail);
        return decoded;
    }
    // Only the mark is removed. Without one, encoding keeps RegText's default value.
    if (bytes.starts_with(kUtf8Bom)) {
        decoded.encoding = RegEncoding::Utf8WithBom;
        fileBytes.erase(0, kUtf8Bom.size());
    }
    // UTF-8 text is passed on as read, with no check of its bytes.
    decoded.text = std::move(fileBytes);
    return decoded;
}

std::string encodeRegFile(RegEncoding encoding, std::string_view text, std::string_view tail) {
    switch (encoding) {
        case RegEncoding::Utf8:
            return std::string(text);
        case RegEncoding::Utf8WithBom:
            return std::string(kUtf8Bom) + std::string(text);
        case RegEncoding::Utf16Le:
            // tail goes out unchanged after the text, where decodeRegFile found it.
            return std::string(kUtf16LeBom) + utf8ToUtf16(text, false) + std::string(tail);
        case RegEncoding::Utf16Be:
            return std::string(kUtf16BeBom) + utf8ToUtf16(text, true) + std::string(tail);
    }
    // Reached only for a value outside the enumerators.
    return std::string(text);
}

bool isUtf16(RegEncoding encoding) {
    return encoding == RegEncoding::Utf16Le || encoding == RegEncoding::Utf16Be;
}

std::string withoutLoneSurrogates(std::string text) {
    // ED A0..BF xx is a surrogate; any other ED sequence is a character of its own.
    for (std::size_t at = text.find('\xED'); at != std::string::npos; at = text.find('\xED', at)) {
        // A position past the end reads as 0, so an ED cut short by the end of the text is left
        // alone.
        const auto byteAt = [&text](std::size_t i) {
            return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        };
        if (byteAt(at + 1) >= 0xA0 && byteAt(at + 1) <= 0xBF && (byteAt(at + 2) & 0xC0) == 0x80) {
            // The replacement is the three-byte UTF-8 of U+FFFD, the same length, so later
            // positions do not move.
            text.replace(at, 3, "\xEF\xBF\xBD");
        }
        // Moves past this lead byte so the search goes on with the next ED.
        ++at;
    }
    return text;
}

// No byte-order mark is looked for here. Lone surrogates become U+FFFD, and so does an odd last
// byte, since there is no tail to hold it.
std::string utf16LeToUtf8(std::string_view bytes) {
    return utf16ToUtf8(
        bytes, false, [](char32_t) { return kReplacement; }, nullptr);
}

// The code page on Windows: the active ANSI code page, and Windows' own tables with Unicode's
// normalization, spelling what glibc spells.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/code_page_p.h"
#include "platform/windows_api.h"

using namespace code_page_system;

namespace {

// The code point of a well-formed UTF-8 sequence.
char32_t decodeUtf8(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead;
    }
    char32_t codePoint = lead & (0x7Fu >> sequence.size());
    for (const char byte : sequence.substr(1)) {
        codePoint = codePoint << 6 | (static_cast<unsigned char>(byte) & 0x3Fu);
    }
    return codePoint;
}

std::wstring normalized(NORM_FORM form, const std::wstring& text) {
    int room = NormalizeString(form, text.data(), static_cast<int>(text.size()), nullptr, 0);
    while (room > 0) {
        std::wstring result(static_cast<std::size_t>(room), L'\0');
        const int length =
            NormalizeString(form, text.data(), static_cast<int>(text.size()), result.data(), room);
        if (length > 0) {
            result.resize(static_cast<std::size_t>(length));
            return result;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            break;
        }
        room = -length;
    }
    return text;
}

// The character a byte stands for; nothing for a byte the code page leaves undefined, which
// Windows hands out as a C1 control or a private-use character.
std::optional<wchar_t> byteCharacter(UINT codePage, char byte) {
    wchar_t character = 0;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &character, 1) != 1) {
        return std::nullopt;
    }
    const bool undefined =
        (character >= 0x80 && character <= 0x9F) || (character >= 0xE000 && character <= 0xF8FF);
    return undefined ? std::nullopt : std::optional(character);
}

// The code page's own byte for a character: no look-alike, no undefined byte.
std::optional<char> characterByte(UINT codePage, wchar_t character) {
    char byte = 0;
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &character, 1, &byte, 1,
                                           "?", &usedDefault);
    if (length != 1 || usedDefault || byteCharacter(codePage, byte) != character) {
        return std::nullopt;
    }
    return byte;
}

std::optional<std::string> everyCharacterBytes(UINT codePage, const std::wstring& text) {
    std::string bytes;
    for (const wchar_t character : text) {
        const auto byte = characterByte(codePage, character);
        if (!byte) {
            return std::nullopt;
        }
        bytes += *byte;
    }
    return bytes;
}

// A letter the code page lacks may still be there as a base letter and combining marks
// (Vietnamese in 1258, pointed Hebrew in 1255), as glibc writes it: the canonical
// decomposition, with as many marks joined to the base as the code page has a letter for.
std::string characterBytes(UINT codePage, char32_t codePoint) {
    if (codePoint > 0xFFFF) {
        return "?";  // no single-byte code page has a character beyond the BMP
    }
    const std::wstring character(1, static_cast<wchar_t>(codePoint));
    if (const auto byte = characterByte(codePage, character[0])) {
        return std::string(1, *byte);
    }
    const std::wstring parts = normalized(NormalizationD, character);
    for (std::size_t joined = parts.size() - 1; joined > 0; --joined) {
        const std::wstring spelled =
            normalized(NormalizationC, parts.substr(0, joined)) + parts.substr(joined);
        if (auto bytes = everyCharacterBytes(codePage, spelled)) {
            return *bytes;
        }
    }
    return "?";
}

}  // namespace

int systemAnsiCodePage(std::string_view) {
    return static_cast<int>(GetACP());
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
    const auto codePage = static_cast<UINT>(number_);
    if (!IsValidCodePage(codePage)) {
        return asciiOnly(wellFormedUtf8(utf8));
    }
    std::string bytes;
    while (!utf8.empty()) {
        const std::size_t length = utf8SequenceLength(utf8);
        bytes += length == 0 ? "?" : characterBytes(codePage, decodeUtf8(utf8.substr(0, length)));
        utf8.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return bytes;
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    const auto codePage = static_cast<UINT>(number_);
    if (!IsValidCodePage(codePage)) {
        return asciiOnly(bytes);
    }
    std::wstring wide;
    for (const char byte : bytes) {
        wide += byteCharacter(codePage, byte).value_or(L'?');
    }
    // A base letter and its combining mark become one letter where Unicode has it, as glibc
    // joins them.
    return utf8FromWide(normalized(NormalizationC, wide));
}

// The code page a locale is given, and what both systems' conversions share;
// code_page_posix.cpp and code_page_windows.cpp convert with the system's own tables.
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/code_page_p.h"

namespace {

struct NamedCodePage {
    std::string_view name;
    int codePage;
};

// Languages by ISO 639 code, as Windows assigns their ANSI code pages.
constexpr std::array kLanguageCodePages{
    NamedCodePage{"ru", 1251}, NamedCodePage{"uk", 1251},  NamedCodePage{"be", 1251},
    NamedCodePage{"bg", 1251}, NamedCodePage{"mk", 1251},  NamedCodePage{"sr", 1251},
    NamedCodePage{"kk", 1251}, NamedCodePage{"ky", 1251},  NamedCodePage{"tt", 1251},
    NamedCodePage{"mn", 1251}, NamedCodePage{"ba", 1251},  NamedCodePage{"sah", 1251},
    NamedCodePage{"tg", 1251}, NamedCodePage{"cv", 1251},  NamedCodePage{"os", 1251},
    NamedCodePage{"ce", 1251}, NamedCodePage{"cs", 1250},  NamedCodePage{"sk", 1250},
    NamedCodePage{"pl", 1250}, NamedCodePage{"hu", 1250},  NamedCodePage{"sl", 1250},
    NamedCodePage{"hr", 1250}, NamedCodePage{"ro", 1250},  NamedCodePage{"sq", 1250},
    NamedCodePage{"bs", 1250}, NamedCodePage{"sh", 1250},  NamedCodePage{"tk", 1250},
    NamedCodePage{"el", 1253}, NamedCodePage{"tr", 1254},  NamedCodePage{"az", 1254},
    NamedCodePage{"uz", 1254}, NamedCodePage{"he", 1255},  NamedCodePage{"iw", 1255},
    NamedCodePage{"yi", 1255}, NamedCodePage{"ar", 1256},  NamedCodePage{"fa", 1256},
    NamedCodePage{"ur", 1256}, NamedCodePage{"ps", 1256},  NamedCodePage{"sd", 1256},
    NamedCodePage{"ug", 1256}, NamedCodePage{"ckb", 1256}, NamedCodePage{"prs", 1256},
    NamedCodePage{"lt", 1257}, NamedCodePage{"lv", 1257},  NamedCodePage{"et", 1257},
    NamedCodePage{"vi", 1258}, NamedCodePage{"th", 874},
};

// A script named in the locale decides over the language: az-Cyrl is Cyrillic, sr@latin Latin.
constexpr std::array kScriptCodePages{
    NamedCodePage{"cyrl", 1251}, NamedCodePage{"cyrillic", 1251}, NamedCodePage{"arab", 1256},
    NamedCodePage{"hebr", 1255}, NamedCodePage{"grek", 1253},     NamedCodePage{"thai", 874},
};

constexpr int kWestern = 1252;
constexpr int kCentralEuropean = 1250;

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

template <typename Table>
int lookUp(const Table& table, std::string_view key) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [key](const NamedCodePage& e) { return e.name == key; });
    return found == table.end() ? 0 : found->codePage;
}

struct LocaleParts {
    std::string language;
    std::string script;  // "latn", "cyrl", "latin", ... or empty
};

// "sr-Latn-RS", "sr_RS.UTF-8@latin" and "uz_UZ@cyrillic" all name a language and maybe a script.
LocaleParts splitLocale(std::string_view name) {
    const std::string text = lowered(name);
    const std::size_t modifierAt = text.find('@');
    const std::string modifier = modifierAt == std::string::npos ? "" : text.substr(modifierAt + 1);
    const std::string tags = text.substr(0, std::min(text.find('.'), modifierAt));
    LocaleParts parts;
    std::size_t start = 0;
    while (start <= tags.size()) {
        const std::size_t end = std::min(tags.find_first_of("-_", start), tags.size());
        const std::string tag = tags.substr(start, end - start);
        if (start == 0) {
            parts.language = tag;
        } else if (tag.size() == 4) {
            parts.script = tag;
        }
        start = end + 1;
    }
    if (!modifier.empty()) {
        parts.script = modifier;
    }
    return parts;
}

}  // namespace

namespace code_page_system {

// Length of the well-formed UTF-8 sequence at the start of text, 0 if it is malformed.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byteAt = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byteAt(1) < low || byteAt(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byteAt(i) < 0x80 || byteAt(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Each malformed byte becomes "?", so that the converter only meets characters it may lack.
std::string wellFormedUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        result += length == 0 ? std::string_view("?") : text.substr(0, length);
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return result;
}

// Without a converter, keep what is ASCII in every one of these code pages.
std::string asciiOnly(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
    return result;
}

}  // namespace code_page_system

int ansiCodePageForLocale(std::string_view localeName) {
    const LocaleParts parts = splitLocale(localeName);
    if (const int byScript = lookUp(kScriptCodePages, parts.script); byScript != 0) {
        return byScript;
    }
    const int byLanguage = lookUp(kLanguageCodePages, parts.language);
    const bool latinScript = parts.script == "latn" || parts.script == "latin";
    if (byLanguage == 1251 && latinScript) {
        return kCentralEuropean;
    }
    return byLanguage != 0 ? byLanguage : kWestern;
}

CodePage::CodePage(int number) : number_(number) {}

// The system's ANSI code page and conversion of text to and from it.
#pragma once

#include <string>
#include <string_view>

// The ANSI code page Windows gives a user of this locale ("ru_RU.UTF-8", "sr_RS@latin",
// "sr-Latn-RS", "el"): 1251 for Cyrillic languages, 1250 Central European, 1253 Greek,
// 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, else 1252.
int ansiCodePageForLocale(std::string_view localeName);

// The code page the program stores text in: the active ANSI code page on Windows, elsewhere
// the one ansiCodePageForLocale picks.
int systemAnsiCodePage(std::string_view localeName);

// Converts between UTF-8 and a single-byte Windows code page, with the system's tables (iconv,
// or Windows' own) and the same rules on every system. A character the code page lacks, each
// byte of malformed UTF-8 and a byte the code page leaves undefined become one "?". Conversions
// never throw on bad input. Where the system cannot convert at all, only ASCII passes through.
//
// The two systems' tables differ in two places: Windows defines byte 0xCA of 1255 (U+05BA),
// glibc does not; and reading pointed Hebrew, glibc joins letter and point into a presentation
// form (U+FB2A), which Unicode's own composition, used on Windows, leaves apart.
class CodePage {
  public:
    explicit CodePage(int number);

    int number() const { return number_; }

    // UTF-8 text to the code page's bytes, one byte per character; except that a letter the
    // code page has only as base letter and combining marks (Vietnamese in 1258, pointed Hebrew
    // in 1255) is written that way, a byte for each part.
    std::string fromUtf8(std::string_view utf8) const;
    // The code page's bytes to UTF-8 text, one character per byte; except that a base letter
    // and a combining mark after it become one letter where there is one.
    std::string toUtf8(std::string_view bytes) const;

  private:
    int number_;
};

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

// Converts between UTF-8 and a single-byte Windows code page. A character the code page lacks,
// a byte the code page leaves undefined and malformed UTF-8 each become "?". Conversions never
// throw on bad input. Where the system cannot convert at all, only ASCII passes through.
class CodePage {
  public:
    explicit CodePage(int number);

    int number() const { return number_; }

    // UTF-8 text to the code page's bytes, one byte per character.
    std::string fromUtf8(std::string_view utf8) const;
    // The code page's bytes to UTF-8 text.
    std::string toUtf8(std::string_view bytes) const;

  private:
    int number_;
};

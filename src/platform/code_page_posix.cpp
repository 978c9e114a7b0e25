// The code page off Windows: the one the locale is given, converted with iconv's tables.
#include <string>

#include "platform/code_page.h"
#include "platform/code_page_p.h"
#include "platform/iconv_converter.h"

using namespace code_page_system;

namespace {

// iconv knows these Windows code pages as "CP" and the number, so 1251 becomes "CP1251".
std::string iconvName(int codePage) {
    return "CP" + std::to_string(codePage);
}

}  // namespace

int systemAnsiCodePage(std::string_view localeName) {
    return ansiCodePageForLocale(localeName);
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
    // Malformed bytes are turned into "?" first, so the converter meets only whole characters.
    const std::string input = wellFormedUtf8(utf8);
    Converter converter(iconvName(number_), "UTF-8");
    if (!converter.isOpen()) {
        return asciiOnly(input);
    }
    // The second argument measures one input character: a whole UTF-8 sequence here, and always a
    // single byte in toUtf8 below.
    return converter.convert(input, utf8SequenceLength);
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    Converter converter("UTF-8", iconvName(number_));
    if (!converter.isOpen()) {
        return asciiOnly(bytes);
    }
    return converter.convert(bytes, [](std::string_view) { return std::size_t{1}; });
}

// What Windows' code page tables have of their own.
#include <string>

#include "platform/system_differences.h"

// Windows has U+05BA at 0xCA of 1255.
const char* undefinedBytesOf1255() {
    return "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F"
           "\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF";
}

// Unicode's composition, used on Windows, keeps letter and point apart.
std::string pointedShin() {
    return "\u05E9\u05C1";
}

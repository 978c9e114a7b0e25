// What glibc's code page tables have of their own.
#include <string>

#include "platform/system_differences.h"

// glibc's table of 1255 leaves 0xCA undefined.
const char* undefinedBytesOf1255() {
    return "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA"
           "\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF";
}

// glibc joins a pointed Hebrew letter into its presentation form.
std::string pointedShin() {
    return "\uFB2A";
}

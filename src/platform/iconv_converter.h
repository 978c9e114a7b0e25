// A text conversion through iconv, for the platform code off Windows.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

// Converts from one character set to another; a character the target lacks becomes "?".
class Converter {
  public:
    Converter(const std::string& to, const std::string& from)
        : descriptor_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (isOpen()) {
            iconv_close(descriptor_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // skipLength tells how many input bytes make the character iconv refused; it becomes "?".
    template <typename SkipLength>
    std::string convert(std::string_view input, SkipLength skipLength) {
        std::string output;
        char* in = const_cast<char*>(input.data());  // iconv's signature; it does not write
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            const int error = step(&in, &inLeft, output);
            if (error == 0) {
                break;
            }
            if (error != E2BIG) {
                output += '?';
                const std::size_t skip =
                    std::clamp<std::size_t>(skipLength(std::string_view(in, inLeft)), 1, inLeft);
                in += skip;
                inLeft -= skip;
            }
        }
        // A converter may hold back a character to combine it with the next one.
        while (step(nullptr, nullptr, output) == E2BIG) {
        }
        return output;
    }

  private:
    // One iconv call into a local buffer; the errno it failed with, or 0.
    int step(char** in, std::size_t* inLeft, std::string& output) {
        std::array<char, 256> buffer;
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(descriptor_, in, inLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        output.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        return error;
    }

    iconv_t descriptor_;
};

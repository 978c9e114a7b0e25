// Reading a fuzzer's input as a few choices, some lines and the rest, and stopping on a broken
// property so that libFuzzer keeps the input that broke it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // 0 once the input is used up.
    std::uint8_t takeByte() {
        if (rest_.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }

    // Up to the next line feed (dropped) or maxLength bytes, whichever comes first.
    std::string takeLine(std::size_t maxLength) {
        const std::size_t end = std::min(rest_.find('\n'), std::min(maxLength, rest_.size()));
        std::string line(rest_.substr(0, end));
        rest_.remove_prefix(end < rest_.size() && rest_[end] == '\n' ? end + 1 : end);
        return line;
    }

    std::string takeRest() {
        std::string rest(rest_);
        rest_ = {};
        return rest;
    }

    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N]) {
        return choices[takeByte() % N];
    }

  private:
    std::string_view rest_;
};

// Control bytes and bytes above ASCII as \xNN, so a file full of them still shows whole.
inline std::string escaped(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7F && byte != '\\')) {
            text += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            text += code;
        }
    }
    return text;
}

inline void require(bool holds, const char* property, const std::string& detail = {}) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n%s\n", property, escaped(detail).c_str());
        std::abort();
    }
}

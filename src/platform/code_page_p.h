// What both systems' code page conversions share (code_page.cpp); private to code_page*.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace code_page_system {

// Length of the well-formed UTF-8 sequence at the start of text, 0 if it is malformed.
std::size_t utf8SequenceLength(std::string_view text);

// Each malformed byte becomes "?", so that the converter only meets characters it may lack.
std::string wellFormedUtf8(std::string_view text);

// Without a converter, keep what is ASCII in every one of these code pages.
std::string asciiOnly(std::string_view text);

}  // namespace code_page_system

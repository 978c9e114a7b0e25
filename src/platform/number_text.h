// Reading typed text as a number and writing numbers, with the user's decimal separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Plain decimal text only: blanks (space, tab) around it, an optional "+" or "-" directly before
// the digits, ASCII digits with at most one decimalSeparator, at least one digit. Exponents, hex
// prefixes, group separators, "inf" and "nan" are refused, as is a number beyond double's range.
// An empty separator allows whole numbers only.
std::optional<double> readNumber(std::string_view text, std::string_view decimalSeparator);

// The nearest whole number; an exact half goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// The text read as a number, rounded half to even, if the result fits the type.
std::optional<std::int16_t> toInt16(std::string_view text, std::string_view decimalSeparator);
std::optional<std::uint8_t> toUInt8(std::string_view text, std::string_view decimalSeparator);

// value with at most `decimals` (0..15) digits after the separator, rounded half to even on
// value * 10^decimals; trailing zeros are dropped, so a whole result has no separator at all
// (6.7, 10, 0.2). A finite value always gives its digits, 1.7e308 all 309 of them; only
// non-finite values give "inf", "-inf" or "nan".
std::string formatNumber(double value, int decimals, std::string_view decimalSeparator);

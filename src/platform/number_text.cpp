/*
 * Parses typed decimal text into doubles and small integers, and formats doubles back, with the
 * caller's decimal separator in place of '.'. Reading runs trimBlanks, then toPlainDecimal, which
 * rewrites the text into the locale-free form std::from_chars expects, then from_chars itself.
 * toWhole adds roundHalfEven and a range check on top of that. Formatting scales by 10^decimals,
 * rounds half to even, prints the whole scaled number with to_chars, and cuts those digits into a
 * whole part and a fraction.
 */
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the ends are trimmed: a blank inside the number is left for toPlainDecimal to refuse.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Rewrites the text as "-123.45" for from_chars, which knows no locale; nullopt when the text
// is not plain decimal.
std::optional<std::string> toPlainDecimal(std::string_view text,
                                          std::string_view decimalSeparator) {
    std::string plain;
    // A leading '+' is dropped and a '-' kept. A sign with nothing after it still fails, because
    // no digit is seen.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') {
            plain += '-';
        }
        text.remove_prefix(1);
    }
    bool hasDigit = false;
    bool hasSeparator = false;
    while (!text.empty()) {
        if (isDigit(text.front())) {
            plain += text.front();
            hasDigit = true;
            text.remove_prefix(1);
        } else if (!hasSeparator && !decimalSeparator.empty() &&
                   text.starts_with(decimalSeparator)) {
            // The separator may be several bytes long; it is consumed whole and written as '.'. A
            // second separator falls through to the refusal below. With "," as separator, "-1,5"
            // becomes "-1.5".
            plain += '.';
            hasSeparator = true;
            text.remove_prefix(decimalSeparator.size());
        } else {
            return std::nullopt;
        }
    }
    if (!hasDigit) {
        return std::nullopt;
    }
    return plain;
}

template <typename Int>
std::optional<Int> toWhole(std::string_view text, std::string_view decimalSeparator) {
    const std::optional<double> number = readNumber(text, decimalSeparator);
    if (!number) {
        return std::nullopt;
    }
    // Example: "2,5" with "," reads as 2.5 and rounds to 2. For uint8, "300" and "-1" are refused
    // by the check below.
    const double whole = roundHalfEven(*number);
    // The limits of int16 and uint8 are exact in a double, so this comparison is exact too.
    if (whole < static_cast<double>(std::numeric_limits<Int>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(whole);
}

constexpr double kWholeFrom = 9007199254740992.0;  // 2^53

std::string charsOf(double value, std::chars_format format, int precision) {
    // The 400 bytes cover the 309 digits of 1.7e308 plus a sign.
    char buffer[400];  // enough for any double in fixed notation
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    // An error gives an empty string rather than partial digits.
    if (error != std::errc()) {
        return {};
    }
    return std::string(buffer, end);
}

}  // namespace

std::optional<double> readNumber(std::string_view text, std::string_view decimalSeparator) {
    const std::optional<std::string> plain = toPlainDecimal(trimBlanks(text), decimalSeparator);
    if (!plain) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = plain->data() + plain->size();
    const auto [stop, error] = std::from_chars(plain->data(), end, value);
    // stop != end refuses text that from_chars reads only in part. error covers values beyond
    // double's range.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double lower = std::floor(value);
    const double fraction = value - lower;  // exact: both lie in the same binade or below
    if (fraction < 0.5) {
        return lower;
    }
    if (fraction > 0.5) {
        return lower + 1.0;
    }
    // For an exact half, the even one of lower and lower + 1 wins. fmod keeps the sign, so -2.5
    // has lower -3 and fmod -1, and gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<std::int16_t> toInt16(std::string_view text, std::string_view decimalSeparator) {
    return toWhole<std::int16_t>(text, decimalSeparator);
}

std::optional<std::uint8_t> toUInt8(std::string_view text, std::string_view decimalSeparator) {
    return toWhole<std::uint8_t>(text, decimalSeparator);
}

std::string formatNumber(double value, int decimals, std::string_view decimalSeparator) {
    // Out-of-range counts are pulled into 0..15, so -1 acts as 0 and 20 as 15.
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value)) {
        return charsOf(value, std::chars_format::general, 6);
    }
    // From 2^53 on every double is whole: nothing to round, and scaling could overflow.
    if (std::fabs(value) >= kWholeFrom) {
        return charsOf(value, std::chars_format::fixed, 0);
    }
    // Example: 6.7 with 2 decimals scales to 670 and prints "670". That splits into "6" and "70",
    // and the fraction trims to "7", giving "6.7".
    const double scaled = roundHalfEven(value * std::pow(10.0, decimals));
    std::string digits = charsOf(std::fabs(scaled), std::chars_format::fixed, 0);
    const auto width = static_cast<std::size_t>(decimals);
    // Too few digits are padded with zeros to one more than decimals, so a whole digit remains.
    // Scaled 5 with 3 decimals becomes "0005", then "0" and "005", giving "0.005".
    if (digits.size() <= width) {
        digits.insert(0, width + 1 - digits.size(), '0');
    }
    std::string fraction = digits.substr(digits.size() - width);
    digits.resize(digits.size() - width);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    // The sign follows scaled, not value, so a negative value that rounds to zero prints as "0".
    std::string text = scaled < 0.0 ? "-" + digits : digits;
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += fraction;
    }
    return text;
}

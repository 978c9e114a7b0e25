// Numbers as text: reading typed text, rounding half to even and formatting. Any text read gives
// a finite number that rounds and formats back consistently; any finite double formats to digits
// that read back within the rounding, with an exact half going to the even neighbour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_input.h"
#include "platform/number_text.h"

namespace {

// The first input byte picks one of these modulo 4, and the same separator is used to both format
// and read back; the empty one means no separator at all.
const std::string kSeparators[] = {".", ",", "\xD9\xAB", ""};
// From this magnitude up every double is already a whole number, so neither rounding nor scaling
// by a power of ten can leave a fraction to compare.
constexpr double kWholeFrom = 9007199254740992.0;  // 2^53

// Non-finite input must come back unchanged, NaN as NaN; finite input must land on a whole number
// at most 0.5 away, and on a tie on the even one, so 2.5 gives 2 and 3.5 gives 4.
void checkRounding(double value) {
    const double whole = roundHalfEven(value);
    if (!std::isfinite(value)) {
        require(std::isnan(value) ? std::isnan(whole) : whole == value, "non-finite stays");
        return;
    }
    require(whole == std::floor(whole), "rounding gives a whole number");
    const double distance = std::fabs(whole - value);  // exact below 2^53, 0 above
    require(distance <= 0.5, "rounding goes to the nearest whole number");
    if (distance == 0.5) {
        require(std::fmod(whole, 2.0) == 0.0, "an exact half goes to the even neighbour");
    }
}

// The text's digits with the separator taken out and the fraction filled up to `decimals`.
std::string scaledDigits(const std::string& text, const std::string& separator, int decimals) {
    // Traced: "-0.5" with "." and 3 decimals splits into "-0" and "5", pads to "-0500", and strips
    // the zeros after the sign to "-500".
    const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
    std::string whole = at == std::string::npos ? text : text.substr(0, at);
    std::string fraction = at == std::string::npos ? "" : text.substr(at + separator.size());
    require(fraction.empty() || fraction.back() != '0', "trailing zeros are dropped", text);
    require(at == std::string::npos || !fraction.empty(), "no separator without digits", text);
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    std::string digits = whole + fraction;
    const bool negative = !digits.empty() && digits.front() == '-';
    const std::size_t first = digits.find_first_not_of('0', negative ? 1 : 0);
    digits = (negative ? "-" : "") +
             (first == std::string::npos ? std::string("0") : digits.substr(first));
    // A negative value that rounds to zero can print as "-0", but std::to_string of a zero is "0".
    return digits == "-0" ? "0" : digits;
}

void checkFormatting(double value, int decimals, const std::string& separator) {
    if (!std::isfinite(value)) {
        return;
    }
    // The check expects formatNumber to use the decimal count clamped to 0..15, though it is
    // handed the raw -4..19.
    const int places = std::clamp(decimals, 0, 15);
    const std::string text = formatNumber(value, decimals, separator);
    // Any of these letters would mean "inf" or "nan" text.
    require(text.find_first_of("infa") == std::string::npos, "a finite value gives digits", text);
    if (separator.empty() && places > 0) {
        return;  // digits and fraction run together: no number to read back
    }
    const auto back = readNumber(text, separator);
    require(back.has_value(), "the text reads back", text);
    // Allowed error is half a unit in the last place plus a relative 1e-15 for the double itself;
    // with 2 places the first term is 0.005.
    const double unit = std::pow(10.0, -places);
    require(std::fabs(*back - value) <= 0.5 * unit + std::fabs(value) * 1e-15,
            "within the rounding", text);
    if (std::fabs(value) >= kWholeFrom) {
        require(*back == value, "a whole double gives exactly its digits", text);
        return;
    }
    const double power = std::pow(10.0, places);
    const double scaled = value * power;
    // fma returns the exact error of value*power, so a non-zero result means the scaled value is
    // not exact.
    if (std::fma(value, power, -scaled) != 0.0 || std::fabs(scaled) >= kWholeFrom) {
        return;  // the scaling itself rounds; nothing exact to compare with
    }
    checkRounding(scaled);
    // The cast fits because scaled lies below 2^53.
    const auto whole = static_cast<std::int64_t>(roundHalfEven(scaled));
    require(scaledDigits(text, separator, places) == std::to_string(whole),
            "the digits are the scaled value rounded half to even", text);
}

void checkReading(const std::string& text, const std::string& separator) {
    const auto number = readNumber(text, separator);
    if (!number) {
        return;
    }
    require(std::isfinite(*number), "text reads as a finite number", text);
    checkRounding(*number);
    const double whole = roundHalfEven(*number);
    const auto asInt16 = toInt16(text, separator);
    // toInt16 must succeed exactly when the half-to-even whole number lies within the 16-bit
    // signed range.
    const bool fits = whole >= -32768.0 && whole <= 32767.0;
    require(asInt16.has_value() == fits && (!fits || *asInt16 == whole), "toInt16 agrees", text);
    const auto back = readNumber(formatNumber(*number, 0, separator), separator);
    require(back.has_value() && *back == whole, "a whole number formats and reads back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string& separator = input.pick(kSeparators);
    // Gives -4..19, so negative counts and counts above 15 also reach formatNumber.
    const int decimals = static_cast<int>(input.takeByte() % 24) - 4;
    std::uint64_t bits = 0;
    // The next eight bytes build the double's bits, first byte highest; bytes past the end of the
    // input count as 0.
    for (int i = 0; i < 8; ++i) {
        bits = bits << 8 | input.takeByte();
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);

    checkRounding(value);
    checkFormatting(value, decimals, separator);
    // Whatever input is left becomes the text to read.
    checkReading(input.takeRest(), separator);
    return 0;
}

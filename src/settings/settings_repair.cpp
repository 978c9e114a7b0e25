/*
 * Checks five stored settings against the ranges the Options screen accepts and rewrites each
 * refused one with its fallback. storedNumber turns a read value into a number of the setting's
 * width, and accepts applies one Rule to it. repairSettings reads, tests and writes the settings
 * in table order and returns the names it rewrote.
 */
#include "settings/settings_repair.h"

#include <array>
#include <limits>

#include "platform/number_text.h"

namespace {

// One setting. width chooses how storedNumber parses the stored value.
struct Rule {
    const char* name;
    StoredWidth width;
    // The screen's controls refuse what lies outside; 0 stands for a missing value and is never
    // applied to them.
    int lowest;
    int highest;
    int fallback;
};

// Learn_Time feeds a scroll bar of 1..10 and Animat_OFF a check box of 0..2; the others any
// number of their width.
constexpr std::array<Rule, 5> kRules{{
    {"Learn_Time", StoredWidth::Byte, 1, 10, 3},
    {"Test_Number", StoredWidth::Byte, 0, 255, 0},
    {"Test_DontAsk", StoredWidth::Byte, 0, 255, 0},
    {"Exam_min", StoredWidth::Int16, std::numeric_limits<std::int16_t>::min(),
     std::numeric_limits<std::int16_t>::max(), 1},
    {"Animat_OFF", StoredWidth::Byte, 0, 2, 0},
}};

// Any value that parses to 0 passes, even for Learn_Time, whose lowest is 1. A Learn_Time of 11
// fails, as does text that is no number or a number too wide for the width.
bool accepts(const Rule& rule, const reg::RegValue& value, const std::string& decimalSeparator) {
    const std::optional<int> number = storedNumber(value, rule.width, decimalSeparator);
    return number && (*number == 0 || (*number >= rule.lowest && *number <= rule.highest));
}

}  // namespace

std::optional<int> storedNumber(const reg::RegValue& value, StoredWidth width,
                                const std::string& decimalSeparator) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (width == StoredWidth::Byte) {
            const auto number = toUInt8(*text, decimalSeparator);
            return number ? std::optional<int>(*number) : std::nullopt;
        }
        const auto number = toInt16(*text, decimalSeparator);
        return number ? std::optional<int>(*number) : std::nullopt;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // A DWORD is checked against the width, not the rule. 300 gives nullopt as a Byte but fits
        // Int16.
        const bool fits = width == StoredWidth::Byte
                              ? *number >= 0 && *number <= std::numeric_limits<std::uint8_t>::max()
                              : *number >= std::numeric_limits<std::int16_t>::min() &&
                                    *number <= std::numeric_limits<std::int16_t>::max();
        return fits ? std::optional<int>(*number) : std::nullopt;
    }
    // A missing value, or one of another type, gives 0. accepts always passes 0, so a missing
    // setting stays missing.
    return 0;
}

std::vector<std::string> repairSettings(Registry& registry, const std::string& keyPath,
                                        const std::string& decimalSeparator) {
    std::vector<std::string> repaired;
    // Held across the whole loop, so the rewrites make one change of the store.
    const HeldWrites held(registry);
    for (const Rule& rule : kRules) {
        const reg::RegValue value =
            reg::ReadKeyValue(registry, kHkeyCurrentUser, keyPath, rule.name);
        if (!accepts(rule, value, decimalSeparator)) {
            // The fallback goes out through WriteKeyValue, which stores it as decimal text.
            reg::WriteKeyValue(registry, kHkeyCurrentUser, keyPath, rule.name,
                               reg::RegValue{static_cast<std::int32_t>(rule.fallback)});
            repaired.emplace_back(rule.name);
        }
    }
    return repaired;
}

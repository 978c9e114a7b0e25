// Stored settings and what the repair leaves of them: the repair's tests run these on every
// registry backend, and the Options screen's tests check them against what loading refuses.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/registry.h"
#include "settings/reg.h"

// A stored setting paired with what loading and repairing make of it. Each case is used by the
// repair tests and by the Options screen's loading tests.
struct RepairCase {
    const char* label;
    const char* name;
    // The raw store type the value is written with, such as kRegSz or kRegDword.
    std::uint32_t type;
    // Raw bytes as stored; dword cases spell out all four bytes with an explicit length, because
    // their embedded NULs would otherwise end the string.
    std::string bytes;
    // The decimal separator passed to repairSettings and, in the screen tests, to the app as its
    // locale separator.
    const char* separator;
    // True when loading ends the program with the configuration error; the repair must then
    // rewrite exactly this one value.
    bool refused;
    // What the setting reads as afterwards.
    reg::RegValue after;
};

// gtest prints only the label, not the raw bytes.
inline void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.label;
}

// An inline variable, so every test file that includes the header shares one array. A refused
// value comes back as its default: Learn_Time "3", Test_Number and Test_DontAsk "0", Exam_min "1",
// Animat_OFF "0". Learn_Time "10.5" stays while "10.6" is refused, so the check applies to the
// rounded number. "7,5" stays only when the separator is ",". A binary Learn_Time is kept and
// reads as empty.
inline const RepairCase kRepairCases[] = {
    {"LearnTimeElevenGetsThree", "Learn_Time", kRegSz, "11", ".", true, std::string("3")},
    {"LearnTimeTenStays", "Learn_Time", kRegSz, "10", ".", false, std::string("10")},
    {"LearnTimeZeroStays", "learn_time", kRegSz, "0", ".", false, std::string("0")},
    {"LearnTimeRoundingToTenStays", "Learn_Time", kRegSz, "10.5", ".", false, std::string("10.5")},
    {"LearnTimeRoundingToElevenGetsThree", "Learn_Time", kRegSz, "10.6", ".", true,
     std::string("3")},
    {"LearnTimeWithTheLocalesCommaStays", "Learn_Time", kRegSz, "7,5", ",", false,
     std::string("7,5")},
    {"LearnTimeWithAnotherLocalesCommaGetsThree", "Learn_Time", kRegSz, "7,5", ".", true,
     std::string("3")},
    {"LearnTimeNoNumberGetsThree", "Learn_Time", kRegSz, "abc", ".", true, std::string("3")},
    {"LearnTimeDwordElevenGetsThree", "Learn_Time", kRegDword, std::string("\x0b\0\0\0", 4), ".",
     true, std::string("3")},
    {"LearnTimeDwordFiveStays", "Learn_Time", kRegDword, std::string("\x05\0\0\0", 4), ".", false,
     5},
    {"LearnTimeOfAnotherTypeStays",
     "Learn_Time",
     kRegBinary,
     std::string("\x0b\0\0\0", 4),
     ".",
     false,
     {}},
    {"FigureBeyondByteGetsZero", "Test_Number", kRegDword, std::string("\0\x01\0\0", 4), ".", true,
     std::string("0")},
    {"FigureHighestByteStays", "Test_Number", kRegSz, "255", ".", false, std::string("255")},
    {"DontAskNegativeGetsZero", "Test_DontAsk", kRegSz, "-1", ".", true, std::string("0")},
    {"DontAskFiveStays", "Test_DontAsk", kRegSz, "5", ".", false, std::string("5")},
    {"ExamMinimumBeyond16BitsGetsOne", "Exam_min", kRegSz, "40000", ".", true, std::string("1")},
    {"ExamMinimumNegativeStays", "exam_min", kRegSz, "-5", ".", false, std::string("-5")},
    {"AnimationThreeGetsZero", "Animat_OFF", kRegSz, "3", ".", true, std::string("0")},
    {"AnimationGreyedStays", "Animat_OFF", kRegSz, "2", ".", false, std::string("2")},
};

// What the process has read so far, in bytes, by every read call: how tests count the reads of
// a big file. Linux only (/proc/self/io).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

inline std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t count = 0;
    while (io >> field >> count) {
        if (field == "rchar:") {
            return count;
        }
    }
    ADD_FAILURE() << "/proc/self/io has no rchar";
    return 0;
}

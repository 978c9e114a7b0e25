// Runs work in a child process whose address space may grow by a given number of bytes only:
// a check that a big file is handled in memory of a small multiple of its size. POSIX only.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

#include "support/child_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELORIN_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELORIN_RESERVES_ADDRESS_SPACE 1
#endif
#endif

// Set when the build reserves more address space than any limit allows (AddressSanitizer's
// shadow memory), so that the limit cannot be tried; the plain build runs these tests.
inline const char* memoryLimitUnavailable() {
#ifdef PELORIN_RESERVES_ADDRESS_SPACE
    return "AddressSanitizer reserves terabytes of address space, so no limit can be put on it; "
           "the plain build runs this test";
#else
    return nullptr;
#endif
}

inline std::size_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// What work returns, or the reason it did not finish (an allocation that failed included).
inline std::string runWithin(std::size_t extraBytes, const std::function<std::string()>& work) {
    return runInChild([&] {
        const rlim_t limit = addressSpaceInUse() + extraBytes;
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0) {
            return std::string("cannot limit the address space");
        }
        return work();
    });
}

// Names a parametrised case after the `name` field of its parameter, so that ctest lists
// readable names that stay the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
        return std::string(test.param.name);
    }
};

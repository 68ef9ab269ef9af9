// The cases of a table test: each names its test and stands for itself
// where GoogleTest prints it, by its Case.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

// The base of a table test's case: the name that names the test (CaseName)
// and stands for the case where GoogleTest prints it.
struct TableCase
{
    const char* Case;
};

template <std::derived_from<TableCase> Row>
void PrintTo(const Row& Given, std::ostream* Out)
{
    *Out << Given.Case;
}

// Names each case of a table test after its Case.
struct CaseName
{
    template <std::derived_from<TableCase> Param>
    std::string operator()(const testing::TestParamInfo<Param>& Info) const
    {
        return Info.param.Case;
    }
};

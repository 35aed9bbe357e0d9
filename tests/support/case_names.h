// Tables of test cases that carry a `name`: each case is listed by that name, both in the
// test's own name and wherever gtest prints the case, instead of as a dump of its bytes.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace case_names {

template <typename Case>
concept Named = requires(const Case& c)
{
    std::string(c.name);
};

// gtest finds it by the case type's namespace, so a table's file brings it there with
// `using case_names::PrintTo;`.
template <Named Case> void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The last argument of INSTANTIATE_TEST_SUITE_P.
inline constexpr auto byName = [](const auto& info) { return std::string(info.param.name); };

} // namespace case_names

// When a run ends: the test that a sweep's iterate must pass, the precision it is held to, and
// the sweep limit beyond which the run has no result.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace itersolve {

// The sweep limit when none is given; and the largest that can be given.
inline constexpr int MAX_SWEEPS = 100;
inline constexpr int MOST_SWEEPS = 10'000'000;

enum class StopTest {
    CHANGE,   // the largest change of the sweep is no greater than the precision
    RESIDUAL, // the iterate's largest residual |b - A x| is no greater than the precision
    ERROR,    // its estimated error is, once the estimate's rate has settled
};

struct StopRule {
    // A precision alone is the described rule: the change test, the usual sweep limit.
    StopRule(double precision, int maxSweeps = MAX_SWEEPS, StopTest test = StopTest::CHANGE)
        : precision(precision), maxSweeps(maxSweeps), test(test)
    {
    }

    double precision;
    int maxSweeps;
    StopTest test;
};

struct StopTestNames {
    StopTest test;
    std::string_view option;   // as --until names it, and the report
    std::string_view quantity; // what the picture's title compares with the precision
};

inline constexpr std::array STOP_TESTS = {
    StopTestNames{StopTest::CHANGE, "change", "change"},
    StopTestNames{StopTest::RESIDUAL, "residual", "residual"},
    StopTestNames{StopTest::ERROR, "error", "estimated error"},
};

inline const StopTestNames& namesOf(StopTest test) { return STOP_TESTS[static_cast<int>(test)]; }

// The test that --until names, or none for any other text.
inline std::optional<StopTest> stopTestOfOption(std::string_view name)
{
    for (const StopTestNames& names : STOP_TESTS)
        if (name == names.option)
            return names.test;
    return std::nullopt;
}

} // namespace itersolve

// When a run ends: the test that a sweep's iterate must pass, the precision it is held to, and
// the sweep limit beyond which the run has no result.
#pragma once

#include "operators/residual_tally.h"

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
    // ||b - A x||_2 is no greater than the precision, max(rtol ||b||_2, atol): the test of
    // --rtol and --atol, which --until does not name
    RESIDUAL_NORM,
};

// The tolerances of the residual norm's test, each 0 where not given.
struct NormTolerances {
    double relative = 0; // rtol, times ||b||_2
    double absolute = 0; // atol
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
    std::optional<NormTolerances> tolerances = std::nullopt; // those the precision was made of
    // dtol: the run diverges once ||b - A x||_2 exceeds this many times the initial guess's
    std::optional<double> divergence = std::nullopt;

    // The run tells its result's residual norm, whatever the test: a direct solve's answer.
    bool normTold = false;

    // Whether the run measures its residual norms: with --rtol, --atol or --dtol, or where it
    // tells them.
    bool measuresNorms() const { return test == StopTest::RESIDUAL_NORM || divergence || normTold; }
    // Which figures of every iterate's residuals the run reads.
    ResidualFigures residualFigures() const
    {
        const bool largest = test == StopTest::RESIDUAL;
        if (largest)
            return measuresNorms() ? ResidualFigures::BOTH : ResidualFigures::LARGEST;
        return measuresNorms() ? ResidualFigures::SQUARES : ResidualFigures::NONE;
    }
};

struct StopTestNames {
    StopTest test;
    std::string_view option;   // as --until names it, and the report
    std::string_view quantity; // what the picture's title compares with the precision
    bool namedByUntil = true;
};

inline constexpr std::array STOP_TESTS = {
    StopTestNames{StopTest::CHANGE, "change", "change"},
    StopTestNames{StopTest::RESIDUAL, "residual", "residual"},
    StopTestNames{StopTest::ERROR, "error", "estimated error"},
    StopTestNames{StopTest::RESIDUAL_NORM, "residual-norm", "residual norm", false},
};

inline const StopTestNames& namesOf(StopTest test) { return STOP_TESTS[static_cast<int>(test)]; }

// The test that --until names, or none for any other text.
inline std::optional<StopTest> stopTestOfOption(std::string_view name)
{
    for (const StopTestNames& names : STOP_TESTS)
        if (names.namedByUntil && name == names.option)
            return names.test;
    return std::nullopt;
}

} // namespace itersolve

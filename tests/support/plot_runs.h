// Runs made up for the picture's tests: the one-unknown system x = 0 and iterates given by value.
#pragma once

#include "run/run_record.h"
#include "solver/stop_reason.h"

#include <limits>
#include <optional>
#include <vector>

namespace itersolve::plot_runs {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// A run of the one-unknown system x = 0 (A = (1), b = (0)) whose iterates are `values` after
// the guess 0: each iterate's residual is its own magnitude.
inline SolvedRun runOf(const std::vector<double>& values, std::optional<StopReason> failure)
{
    SolvedRun result{{Vector{{0.0}}}, failure.value_or(StopReason::CHANGE_MET), {}};
    for (double value : values)
        result.history.push_back(Vector{{value}});
    return result;
}

inline const Matrix ONE = {{{1.0, 0.0}}};
inline const Vector ZERO = {{0.0}};

} // namespace itersolve::plot_runs

// Jacobi and Gauss-Seidel iteration for A·x = b.
#pragma once

#include "records/linear_system.h"
#include "records/number_writer.h"
#include "solver/method.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace itersolve {

// Room for the initial guess and 100 iterates; the iteration stops at that limit.
inline constexpr int HISTORY_CAPACITY = 101;
inline constexpr int MAX_SWEEPS = HISTORY_CAPACITY - 1;

// Entry 0 is the initial guess, then every iterate in the order computed; the last entry is
// the result.
using History = std::vector<Vector>;

enum class SolveFailure {
    NO_CONVERGENCE, // the last possible sweep still changed a value by more than the precision
    NOT_FINITE,     // the last iterate holds an infinity or a nan, whether or not sweeps remained
};

// Every iterate, whatever the outcome, so that the run can be shown as a whole; the result is
// the last of them when there is no failure.
struct SolveResult {
    History history;
    std::optional<SolveFailure> failure;
    // Where asked for and the sweeps form them on their way (the Jacobi sweep's lanes), the
    // largest residual (largestResidual) of every iterate, by entry of the history.
    std::vector<double> largestResiduals;
};

// Sweeps from the initial guess x until no value changes by more than e, writing every iterate
// to `out` (with `digits` significant digits) as soon as it is computed. Only the first n
// columns of A are used. `omega` is the relaxation factor of the methods that take one.
// `withResiduals` asks for the largest residuals where the sweeps can form them.
SolveResult solve(Method method, const Matrix& A, const Vector& b, const Vector& x, double e,
                  std::FILE* out = stdout, int digits = DEFAULT_DIGITS, double omega = 1,
                  bool withResiduals = false);

// The largest absolute change of any value; a change that is not a number counts as none.
double largestChange(const Vector& prev, const Vector& cur);

} // namespace itersolve

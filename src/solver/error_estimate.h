// How far an iterate is from the solution, judged from how the last changes shrink. Once the
// slowest parts of a stationary iteration dominate, its changes d_s = x_s - x_(s-1) follow a
// short recurrence d_(s+1) = a_1 d_s + ... + a_m d_(s-m+1): one real factor (m = 1), which is
// negative where the iterates alternate, or two or three of them, a +/- pair or a complex one
// among them. The coefficients are fitted to the last changes by least squares, as many as the
// changes tell apart (up to three), and the error left is the sum of all the changes to come:
//   (1 - a_1 - ... - a_m) e_s = sum over i of a_i (d_s + ... + d_(s-i+1)),
// plus what the recurrence leaves unexplained of d_s, carried on at the same rate, so that a
// young or rough fit errs on the safe side.
#pragma once

#include "solver/history.h"

#include <cstddef>
#include <optional>

namespace itersolve {

struct ErrorEstimate {
    double rate;                 // the shrinking per sweep: the recurrence's largest root
    std::optional<double> error; // max-norm of the error left, where the rate is below 1
};

// The estimate at sweep s (counted from 1) of the history; none before sweep 2 or where the
// changes are not finite or are all zero.
std::optional<ErrorEstimate> estimateAt(const History& history, std::size_t s);

// Whether the rate has settled: its estimates at a sweep and at the one before agree within
// 30 %. Only a settled estimate is shown, as one that the next sweep will not contradict tenfold.
bool settled(const std::optional<ErrorEstimate>& before, const std::optional<ErrorEstimate>& now);

// The same at sweep s of the history, for the tests.
namespace detail {
bool settledAt(const History& history, std::size_t s);
} // namespace detail

} // namespace itersolve

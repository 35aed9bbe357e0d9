// The diagonal similarity that makes Jacobi's matrix J = -D^-1 (L + U) symmetric, where one
// exists: scales s with s(i) J(i, j) / s(j) = s(j) J(j, i) / s(i) for every pair of entries,
// that is (s(i) / s(j))^2 = J(j, i) / J(i, j). It exists where the pattern is symmetric, each
// pair's ratio positive, and the ratios' products around every cycle 1: the scales are set along
// a spanning tree of the pattern's graph and every other entry checked against them. J then
// has real eigenvalues, those of the symmetric diag(s) J diag(s)^-1.
#pragma once

#include "records/linear_system.h"

#include <optional>
#include <vector>

namespace itersolve {

struct SymmetrizingScales {
    std::vector<double> scales;
    // The natural logarithm of max s / min s in each connected part, the largest of them: how
    // far from normal J is.
    double logCondition;
};

// Nothing where no such scales exist, or where they do not fit in doubles. A's entries must be
// finite and its diagonal free of zeros.
std::optional<SymmetrizingScales> symmetrizingScales(const SparseMatrix& A);

} // namespace itersolve

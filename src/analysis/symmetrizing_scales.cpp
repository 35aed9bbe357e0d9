#include "analysis/symmetrizing_scales.h"

#include "analysis/portable_math.h"
#include "records/sparse_matrix.h"

#include <cmath>
#include <cstddef>

namespace itersolve {

namespace {

// How far a scale checked against a pair may be off the pair's ratio: the rounding of the
// products along the tree's paths, not a cycle whose ratios do not meet.
constexpr double CYCLE_TOLERANCE = 1e-10;

// s(i) / s(j) for the pair (i, j) whose entry at `e` is not zero: the root of
// J(j, i) / J(i, j); nothing where that is not a positive finite number.
std::optional<double> pairRatio(const SparseMatrix& A, int i, std::size_t e)
{
    const int j = static_cast<int>(A.column[e]);
    const double here = A.value[e] / A.diagonal[i];
    const double mirror = storedEntry(A, j, i) / A.diagonal[j];
    const double ratio = mirror / here;
    if (!(ratio > 0) || !std::isfinite(ratio))
        return std::nullopt;
    return std::sqrt(ratio);
}

// Sets the scales of the part connected to `root` from it outwards, then checks every pair of
// the part; its log condition into `logCondition`.
bool scalePart(const SparseMatrix& A, int root, std::vector<double>& s, double& logCondition)
{
    std::vector<int> part{root};
    s[static_cast<std::size_t>(root)] = 1;
    for (std::size_t next = 0; next < part.size(); ++next) {
        const int i = part[next];
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
            const int j = static_cast<int>(A.column[e]);
            if (A.value[e] == 0 || s[static_cast<std::size_t>(j)] != 0)
                continue;
            const std::optional<double> ratio = pairRatio(A, i, e);
            if (!ratio)
                return false;
            s[static_cast<std::size_t>(j)] = s[static_cast<std::size_t>(i)] / *ratio;
            if (!(s[static_cast<std::size_t>(j)] > 0) ||
                !std::isfinite(s[static_cast<std::size_t>(j)]))
                return false;
            part.push_back(j);
        }
    }
    double least = 1;
    double largest = 1;
    for (const int i : part) {
        const double si = s[static_cast<std::size_t>(i)];
        least = std::fmin(least, si);
        largest = std::fmax(largest, si);
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
            if (A.value[e] == 0)
                continue;
            const std::optional<double> ratio = pairRatio(A, i, e);
            const double sj = s[static_cast<std::size_t>(A.column[e])];
            if (!ratio || !(std::fabs(si / sj / *ratio - 1) <= CYCLE_TOLERANCE))
                return false;
        }
    }
    logCondition = std::fmax(logCondition, portableLog(largest) - portableLog(least));
    return true;
}

} // namespace

std::optional<SymmetrizingScales> symmetrizingScales(const SparseMatrix& A)
{
    SymmetrizingScales found{std::vector<double>(static_cast<std::size_t>(A.n()), 0.0), 0};
    for (int root = 0; root < A.n(); ++root)
        if (found.scales[static_cast<std::size_t>(root)] == 0 &&
            !scalePart(A, root, found.scales, found.logCondition))
            return std::nullopt;
    return found;
}

} // namespace itersolve

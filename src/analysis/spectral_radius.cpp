/*
 * Finds the eigenvalues of largest modulus of an iteration operator by one of three routes:
 * decomposing its dense matrix, restarted Arnoldi on applications of the operator, or Lanczos on a
 * Jacobi matrix scaled into symmetry. The first two are chosen by size and by
 * traits().dominantPairsMeet, and both end in sortedByModulus, which lets radius() read the first
 * value alone. The Lanczos route has its own entry points, which need a diagonal or scales from
 * the caller. A route that does not settle gives an empty optional, never a partial result.
 */
#include "analysis/spectral_radius.h"

#include "analysis/lanczos_ends.h"
#include "analysis/library_failure.h"
#include "analysis/portable_math.h"

#include <Eigen/Eigenvalues>
#include <Spectra/GenEigsSolver.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

namespace itersolve {

namespace {

// The operator as the Arnoldi solver takes it.
struct ArnoldiOperator {
    using Scalar = double;
    // Not owned: the operator must outlive the solver that holds this.
    const IterationOperator* M;

    Eigen::Index rows() const { return M->n(); }
    Eigen::Index cols() const { return M->n(); }
    void perform_op(const double* x, double* y) const { M->apply(x, y); }
};

// Jacobi's matrix between scalings: diag(roots) M diag(roots)^-1.
struct SymmetricJacobiOperator {
    using Scalar = double;
    const IterationOperator* M;
    std::vector<double> roots;
    // Scratch for perform_op, as long as roots. It is mutable because perform_op is const, so two
    // calls at once on one object would overwrite each other's values.
    mutable std::vector<double> scaled;

    Eigen::Index rows() const { return M->n(); }
    Eigen::Index cols() const { return M->n(); }
    // Entry (i, j) of M becomes roots[i] * m_ij / roots[j]. With a diagonal of 4 and 9 the roots
    // are 2 and 3, and Jacobi's entries -a/4 and -a/9 for a symmetric off-diagonal a both become
    // -a/6. The input x is left as it was.
    void perform_op(const double* x, double* y) const
    {
        for (std::size_t i = 0; i < roots.size(); ++i)
            scaled[i] = x[i] / roots[i];
        M->apply(scaled.data(), y);
        for (std::size_t i = 0; i < roots.size(); ++i)
            y[i] *= roots[i];
    }
};

// How hard the Arnoldi solver tries: the eigenpairs wanted, the basis it keeps, its restarts.
struct ArnoldiEffort {
    int wanted;
    int basis;
    int restarts;
};

// A quick try, then a wider basis for eigenvalues that crowd each other.
constexpr ArnoldiEffort EFFORTS[] = {{1, 20, 60}, {3, 40, 200}};
// Eight pairs both times; the second try doubles the basis and the restarts.
constexpr ArnoldiEffort PAIRS_EFFORTS[] = {{8, 40, 100}, {8, 80, 200}};
constexpr double ARNOLDI_TOLERANCE = 1e-12;

// Eigenpairs sorted by decreasing modulus; of equal moduli, the one of larger real part, then
// of larger imaginary part first, so that the order does not depend on the solver's.
EigenPairs sortedByModulus(const Eigen::VectorXcd& values, const Eigen::MatrixXcd& vectors)
{
    std::vector<Eigen::Index> order(static_cast<std::size_t>(values.size()));
    std::iota(order.begin(), order.end(), 0);
    // Moduli are compared exactly, since a tolerance would not give the consistent ordering that
    // the sort requires. Of 0.9 and -0.9 the positive one comes first, and of a conjugate pair the
    // one with positive imaginary part.
    std::stable_sort(order.begin(), order.end(), [&](Eigen::Index a, Eigen::Index b) {
        const double left = modulus(values(a));
        const double right = modulus(values(b));
        if (left != right)
            return left > right;
        if (values(a).real() != values(b).real())
            return values(a).real() > values(b).real();
        return values(a).imag() > values(b).imag();
    });
    // Without eigenvectors the matrix has no columns, and the loop below moves the values alone.
    EigenPairs pairs{Eigen::VectorXcd(values.size()),
                     Eigen::MatrixXcd(vectors.rows(), vectors.cols() == 0 ? 0 : values.size())};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto k = static_cast<Eigen::Index>(i);
        pairs.values(k) = values(order[i]);
        if (vectors.cols() != 0)
            pairs.vectors.col(k) = vectors.col(order[i]);
    }
    return pairs;
}

// A matrix with an entry that is not finite (a diagonal so small that a quotient overflows) has
// no spectrum to speak of.
std::optional<EigenPairs> wholeDecomposition(const IterationOperator& M, bool withVectors)
{
    const Eigen::MatrixXd dense = M.dense();
    if (!dense.allFinite())
        return std::nullopt;
    return nothingIfItFails([&]() -> std::optional<EigenPairs> {
        Eigen::EigenSolver<Eigen::MatrixXd> solver(dense, withVectors);
        if (solver.info() != Eigen::Success)
            return std::nullopt;
        // Eigen allows eigenvectors() only on a solver that was told to compute them, hence the
        // empty matrix otherwise.
        return sortedByModulus(solver.eigenvalues(), withVectors
                                                         ? Eigen::MatrixXcd(solver.eigenvectors())
                                                         : Eigen::MatrixXcd());
    });
}

std::optional<EigenPairs> arnoldi(const IterationOperator& M, const ArnoldiEffort& effort,
                                  bool withVectors)
{
    // The library reports a factorisation that breaks down (its Schur decomposition on values
    // that overflow or underflow, say) by throwing; here that is one more way of not settling.
    return nothingIfItFails([&]() -> std::optional<EigenPairs> {
        ArnoldiOperator op{&M};
        // Spectra needs the basis to be at most n and at least two more than the eigenvalues
        // wanted; the two minimums keep to that. Callers here come with n above 100, so a basis of
        // up to 80 is not cut.
        const int basis = std::min(effort.basis, M.n());
        Spectra::GenEigsSolver<ArnoldiOperator> solver(op, std::min(effort.wanted, basis - 2),
                                                       basis);
        solver.init();
        solver.compute(Spectra::SortRule::LargestMagn, effort.restarts, ARNOLDI_TOLERANCE);
        // Success means that all the wanted eigenvalues converged; a run where only some did
        // counts as not settled.
        if (solver.info() != Spectra::CompInfo::Successful || !solver.eigenvalues().allFinite())
            return std::nullopt;
        return sortedByModulus(solver.eigenvalues(),
                               withVectors ? solver.eigenvectors() : Eigen::MatrixXcd());
    });
}

bool beyondWhole(const IterationOperator& M) { return M.n() > LARGEST_WHOLE_SOR; }

// True at any size where the dominant pairs meet, so spectralRadius must test beyondWhole first,
// or a huge matrix would be formed densely.
bool decomposedWhole(const IterationOperator& M)
{
    return M.n() <= WHOLE_DECOMPOSITION_LIMIT || M.traits().dominantPairsMeet;
}

std::optional<EigenPairs> largestPairs(const IterationOperator& M,
                                       std::span<const ArnoldiEffort> efforts, bool withVectors)
{
    // The efforts go from cheap to costly, and the first to settle ends the search.
    for (const ArnoldiEffort& effort : efforts)
        if (std::optional<EigenPairs> pairs = arnoldi(M, effort, withVectors))
            return pairs;
    return std::nullopt;
}

} // namespace

namespace {

// The ends of the spectrum of an M that diag(scales) M diag(scales)^-1 makes symmetric, by
// Lanczos on that product.
std::optional<SpectrumEnds> jacobiEndsBetweenScales(const IterationOperator& M,
                                                    std::span<const double> scales,
                                                    Settling settling)
{
    const int n = M.n();
    if (static_cast<int>(scales.size()) != n)
        return std::nullopt;
    SymmetricJacobiOperator op{&M, std::vector<double>(scales.begin(), scales.end()),
                               std::vector<double>(scales.size())};
    // A zero root would be divided by in perform_op. The negated test turns away NaN as well.
    for (const double root : op.roots)
        if (!(root > 0) || !std::isfinite(root))
            return std::nullopt;
    return lanczosEnds(
        n, [&op](const double* x, double* y) { op.perform_op(x, y); }, settling);
}

// A diagonal of -4 and -9 gives 2 and 3. A zero on the diagonal gives a zero root, which
// jacobiEndsBetweenScales refuses.
std::vector<double> rootsOfMagnitudes(std::span<const double> diagonal)
{
    std::vector<double> roots(diagonal.size());
    for (std::size_t i = 0; i < diagonal.size(); ++i)
        roots[i] = std::sqrt(std::fabs(diagonal[i]));
    return roots;
}

} // namespace

std::optional<SpectrumEnds> symmetricJacobiEnds(const IterationOperator& M,
                                                std::span<const double> diagonal, Settling settling)
{
    return jacobiEndsBetweenScales(M, rootsOfMagnitudes(diagonal), settling);
}

std::optional<double> symmetricJacobiRadius(const IterationOperator& M,
                                            std::span<const double> diagonal)
{
    return jacobiRadiusBetweenScales(M, rootsOfMagnitudes(diagonal));
}

std::optional<double> jacobiRadiusBetweenScales(const IterationOperator& M,
                                                std::span<const double> scales)
{
    if (M.n() < 3)
        return std::nullopt;
    // Only the end farther from zero decides the radius: ends of -0.95 and 0.9 give 0.95.
    const std::optional<SpectrumEnds> ends =
        jacobiEndsBetweenScales(M, scales, Settling::LARGER_MAGNITUDE);
    return ends ? std::optional(std::fmax(std::fabs(ends->lowest), std::fabs(ends->highest)))
                : std::nullopt;
}

double EigenPairs::radius() const { return values.size() == 0 ? 0 : modulus(values(0)); }

std::optional<double> spectralRadius(const IterationOperator& M)
{
    if (beyondWhole(M)) {
        // No dense matrix is formed at these sizes, so where Arnoldi is ruled out or fails there
        // is nothing to fall back on.
        if (M.traits().dominantPairsMeet || M.n() > LARGE_SYSTEM)
            return std::nullopt;
        const std::optional<EigenPairs> pairs = largestPairs(M, EFFORTS, false);
        return pairs ? std::optional(pairs->radius()) : std::nullopt;
    }
    std::optional<EigenPairs> pairs =
        decomposedWhole(M) ? wholeDecomposition(M, false) : largestPairs(M, EFFORTS, false);
    // From 101 to 501 equations a failed Arnoldi run is made good by the dense decomposition.
    // Where that was the first choice, it has already failed and is not repeated.
    if (!pairs && !decomposedWhole(M))
        pairs = wholeDecomposition(M, false);
    if (!pairs)
        return std::nullopt;
    return pairs->radius();
}

std::optional<EigenPairs> dominantEigenPairs(const IterationOperator& M)
{
    if (M.n() <= WHOLE_DECOMPOSITION_LIMIT)
        return wholeDecomposition(M, true);
    // Unlike spectralRadius, this does not turn to the dense decomposition when Arnoldi fails; the
    // caller then gets no pairs.
    if (M.traits().dominantPairsMeet || beyondWhole(M))
        return std::nullopt;
    return largestPairs(M, PAIRS_EFFORTS, true);
}

} // namespace itersolve

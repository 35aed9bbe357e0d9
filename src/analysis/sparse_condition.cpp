#include "analysis/sparse_condition.h"

#include "analysis/library_failure.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace itersolve {

namespace {

using Sparse = Eigen::SparseMatrix<double>;

// A stored entry: its value and its index.
constexpr std::uint64_t ENTRY_BYTES = sizeof(double) + sizeof(int);

// The stored entries, the diagonal's among them, as the factorisation takes them.
Sparse columnsOf(const SparseMatrix& A)
{
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(A.value.size() + static_cast<std::size_t>(A.n()));
    for (int i = 0; i < A.n(); ++i) {
        entries.emplace_back(i, i, A.diagonal[i]);
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e)
            entries.emplace_back(i, static_cast<int>(A.column[e]), A.value[e]);
    }
    Sparse matrix(A.n(), A.n());
    matrix.setFromTriplets(entries.begin(), entries.end());
    matrix.makeCompressed();
    return matrix;
}

double oneNorm(const Sparse& A)
{
    double largest = 0;
    for (Eigen::Index j = 0; j < A.outerSize(); ++j) {
        double sum = 0;
        for (Sparse::InnerIterator entry(A, j); entry; ++entry)
            sum += std::fabs(entry.value());
        largest = std::fmax(largest, sum);
    }
    return largest;
}

// What the factors of A Q may hold and cost (Q the order the factorisation takes), bounded by the
// Cholesky factor R of B = (A Q)^T (A Q):
// its entries counted row by row on the elimination tree of B (each row's pattern the tree's
// paths from the row's entries up to the row), and its multiplications, the squares of its
// columns' counts. Nothing once the count or the work passes its bound.
struct FactorSize {
    std::uint64_t entries;
    double work;
};

// The entries that forming B takes at most: each row's count squared.
double normalMatrixEntries(const Sparse& A)
{
    std::vector<double> rowCounts(static_cast<std::size_t>(A.rows()), 0);
    for (Eigen::Index j = 0; j < A.outerSize(); ++j)
        for (Sparse::InnerIterator entry(A, j); entry; ++entry)
            rowCounts[static_cast<std::size_t>(entry.row())] += 1;
    double entries = 0;
    for (const double count : rowCounts)
        entries += count * count;
    return entries;
}

std::optional<FactorSize> choleskyOfNormalMatrix(const Sparse& AQ)
{
    Sparse pattern = AQ;
    pattern.coeffs().setOnes();
    const Sparse B = Sparse(pattern.transpose()) * pattern;
    const auto n = static_cast<std::size_t>(B.cols());
    std::vector<Eigen::Index> parent(n, -1);
    std::vector<Eigen::Index> ancestor(n, -1);
    std::vector<Eigen::Index> mark(n, -1);
    std::vector<double> columnCount(n, 1);
    std::uint64_t entries = n;
    for (Eigen::Index k = 0; k < B.cols(); ++k) {
        for (Sparse::InnerIterator entry(B, k); entry; ++entry) {
            // The tree, with its ancestors' paths compressed.
            for (Eigen::Index i = entry.row(); i != -1 && i < k;) {
                const Eigen::Index next = ancestor[static_cast<std::size_t>(i)];
                ancestor[static_cast<std::size_t>(i)] = k;
                if (next == -1)
                    parent[static_cast<std::size_t>(i)] = k;
                i = next;
            }
        }
        mark[static_cast<std::size_t>(k)] = k;
        for (Sparse::InnerIterator entry(B, k); entry; ++entry)
            for (Eigen::Index i = entry.row();
                 i != -1 && i < k && mark[static_cast<std::size_t>(i)] != k;
                 i = parent[static_cast<std::size_t>(i)]) {
                mark[static_cast<std::size_t>(i)] = k;
                columnCount[static_cast<std::size_t>(i)] += 1;
                if (++entries > MOST_FACTOR_ENTRIES)
                    return std::nullopt;
            }
    }
    double work = 0;
    for (const double count : columnCount)
        work += count * count;
    return FactorSize{entries, work};
}

// The bytes L and U may take, each of up to R's entries with a row index, and the solves' and
// the ordering's vectors.
std::uint64_t factorBytesOf(const FactorSize& size, Eigen::Index n)
{
    return 2 * size.entries * ENTRY_BYTES + static_cast<std::uint64_t>(n) * 16 * sizeof(double);
}

double sumOfMagnitudes(const Eigen::VectorXd& y) { return y.cwiseAbs().sum(); }

Eigen::VectorXd signsOf(const Eigen::VectorXd& y)
{
    return y.unaryExpr([](double value) { return value < 0 ? -1.0 : 1.0; });
}

// ||A^-1||_1 from below (Hager, Higham): the largest ||A^-1 x||_1 found over unit vectors x,
// each step moving x to the column that the gradient of ||A^-1 x||_1 says grows it most, at most
// five; then Higham's vector of alternating signs, which catches what those steps miss.
template <typename Factors> double inverseOneNorm(Factors& lu, Eigen::Index n)
{
    Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 1.0 / static_cast<double>(n));
    double estimate = 0;
    for (int step = 1; step <= 5; ++step) {
        const Eigen::VectorXd y = lu.solve(x);
        const double norm = sumOfMagnitudes(y);
        if (step > 1 && !(norm > estimate))
            break;
        estimate = norm;
        const Eigen::VectorXd z = lu.transpose().solve(signsOf(y));
        Eigen::Index j = 0;
        const double largest = z.cwiseAbs().maxCoeff(&j);
        if (step > 1 && largest <= z.dot(x))
            break;
        x = Eigen::VectorXd::Unit(n, j);
    }
    Eigen::VectorXd alternating(n);
    for (Eigen::Index i = 0; i < n; ++i)
        alternating(i) =
            (i % 2 == 0 ? 1 : -1) *
            (1 + static_cast<double>(i) / static_cast<double>(std::max<Eigen::Index>(n - 1, 1)));
    const double alternate =
        2 * sumOfMagnitudes(lu.solve(alternating)) / (3 * static_cast<double>(n));
    return std::fmax(estimate, alternate);
}

// Infinite where a pivot is zero or a solve's values are not finite.
double factoredCondition(const Sparse& A)
{
    const std::optional<double> condition = nothingIfItFails([&]() -> std::optional<double> {
        Eigen::SparseLU<Sparse, Eigen::COLAMDOrdering<int>> lu;
        lu.analyzePattern(A);
        lu.factorize(A);
        if (lu.info() != Eigen::Success)
            return std::nullopt;
        const double inverse = inverseOneNorm(lu, A.cols());
        return std::isfinite(inverse) ? std::optional(oneNorm(A) * inverse) : std::nullopt;
    });
    return condition && std::isfinite(*condition) ? *condition
                                                  : std::numeric_limits<double>::infinity();
}

} // namespace

SparseCondition sparseCondition(const SparseMatrix& given, std::uint64_t memoryLeft)
{
    const Sparse A = columnsOf(given);
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
    Eigen::COLAMDOrdering<int>()(A, order);
    // B and the product's own copy of it first, then the factors.
    const double normalEntries = normalMatrixEntries(A);
    if (normalEntries > static_cast<double>(MOST_FACTOR_ENTRIES))
        return {SparseConditionSkip::WORK};
    if (const auto bytes = static_cast<std::uint64_t>(normalEntries) * 2 * ENTRY_BYTES;
        bytes > memoryLeft)
        return {SparseConditionSkip::MEMORY, 0, bytes};
    const std::optional<FactorSize> size = choleskyOfNormalMatrix(A * order.inverse());
    if (!size || size->work > MOST_FACTOR_WORK)
        return {SparseConditionSkip::WORK};
    if (const std::uint64_t bytes = factorBytesOf(*size, A.cols()); bytes > memoryLeft)
        return {SparseConditionSkip::MEMORY, 0, bytes};
    return {SparseConditionSkip::NONE, factoredCondition(A)};
}

} // namespace itersolve

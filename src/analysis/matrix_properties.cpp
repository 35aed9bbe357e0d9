#include "analysis/matrix_properties.h"

#include "analysis/library_failure.h"
#include "operators/operator_of.h"
#include "records/sparse_matrix.h"

#include <Eigen/Cholesky>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <vector>

namespace itersolve {

namespace {

std::optional<int> firstRowNotFinite(const LinearSystem& system)
{
    const int n = system.A.n();
    for (int i = 0; i < n; ++i) {
        const Row& row = system.A.data[i];
        bool finite = std::isfinite(system.b.data[i]) && std::isfinite(system.x.data[i]);
        for (int j = 0; j < n; ++j)
            finite = finite && std::isfinite(row[j]);
        if (!finite)
            return i + 1;
    }
    return std::nullopt;
}

std::optional<int> firstZeroOnTheDiagonal(const Matrix& A)
{
    for (int i = 0; i < A.n(); ++i)
        if (A.data[i][i] == 0)
            return i + 1;
    return std::nullopt;
}

// What dominance rows have, rows in order: `magnitudes(i)` answers row i's diagonal magnitude and
// the sum of its other entries' magnitudes.
template <typename Magnitudes>
void judgeDominance(int n, const Magnitudes& magnitudes, MatrixProperties& properties)
{
    properties.dominance = Dominance::STRICT;
    for (int i = 0; i < n; ++i) {
        const auto [diagonal, others] = magnitudes(i);
        if (diagonal < others) {
            properties.dominance = Dominance::NONE;
            properties.dominanceRow = i + 1;
            return;
        }
        if (diagonal == others && properties.dominance == Dominance::STRICT) {
            properties.dominance = Dominance::WEAK;
            properties.dominanceRow = i + 1;
        }
    }
}

void judgeDenseDominance(const Matrix& A, MatrixProperties& properties)
{
    judgeDominance(
        A.n(),
        [&A](int i) {
            double others = 0;
            for (int j = 0; j < A.n(); ++j)
                if (j != i)
                    others += std::fabs(A.data[i][j]);
            return std::pair(std::fabs(A.data[i][i]), others);
        },
        properties);
}

std::optional<std::pair<int, int>> firstAsymmetricEntry(const Matrix& A)
{
    for (int i = 0; i < A.n(); ++i)
        for (int j = i + 1; j < A.n(); ++j)
            if (A.data[i][j] != A.data[j][i])
                return std::pair(i + 1, j + 1);
    return std::nullopt;
}

// Integers g with g(j) - g(i) = w for pairs (i, j) given one at a time, kept as a forest whose
// nodes know their value less their root's: a pair that contradicts the earlier ones is found
// when both ends are in one tree. Union by size keeps the trees shallow.
class OrderingVector {
  public:
    explicit OrderingVector(int n)
        : parent_(static_cast<std::size_t>(n)), offset_(static_cast<std::size_t>(n), 0),
          size_(static_cast<std::size_t>(n), 1)
    {
        for (int i = 0; i < n; ++i)
            parent_[static_cast<std::size_t>(i)] = i;
    }

    // Whether g(j) - g(i) = w can hold with every pair given before.
    bool require(int i, int j, long long w)
    {
        const auto [rootI, valueI] = rootOf(i);
        const auto [rootJ, valueJ] = rootOf(j);
        if (rootI == rootJ)
            return valueJ - valueI == w;
        // g(rootJ) - g(rootI) = valueI + w - valueJ.
        const long long rootOffset = valueI + w - valueJ;
        if (size_[static_cast<std::size_t>(rootI)] < size_[static_cast<std::size_t>(rootJ)]) {
            attach(rootI, rootJ, -rootOffset);
        } else {
            attach(rootJ, rootI, rootOffset);
        }
        return true;
    }

  private:
    // The root of i's tree and g(i) - g(root), the path halved on the way.
    std::pair<int, long long> rootOf(int i)
    {
        long long value = 0;
        int node = i;
        while (parent_[static_cast<std::size_t>(node)] != node) {
            value += offset_[static_cast<std::size_t>(node)];
            node = parent_[static_cast<std::size_t>(node)];
        }
        // Point every node of the path at the root directly.
        long long left = value;
        while (parent_[static_cast<std::size_t>(i)] != i) {
            const int next = parent_[static_cast<std::size_t>(i)];
            const long long own = offset_[static_cast<std::size_t>(i)];
            parent_[static_cast<std::size_t>(i)] = node;
            offset_[static_cast<std::size_t>(i)] = left;
            left -= own;
            i = next;
        }
        return {node, value};
    }

    // Hangs the tree of `child` under `root`, g(child) - g(root) = offset.
    void attach(int child, int root, long long offset)
    {
        parent_[static_cast<std::size_t>(child)] = root;
        offset_[static_cast<std::size_t>(child)] = offset;
        size_[static_cast<std::size_t>(root)] += size_[static_cast<std::size_t>(child)];
    }

    std::vector<int> parent_;
    std::vector<long long> offset_;
    std::vector<int> size_;
};

// Whether the entries off the diagonal that are not zero, `forEachEntry(visit)` calling
// visit(i, j) for each until it answers false, admit an ordering vector.
template <typename Entries> bool consistentlyOrdered(int n, const Entries& forEachEntry)
{
    OrderingVector ordering(n);
    return forEachEntry(
        [&ordering](int i, int j) { return ordering.require(i, j, j > i ? 1 : -1); });
}

bool denseConsistentlyOrdered(const Matrix& A)
{
    return consistentlyOrdered(A.n(), [&A](const auto& visit) {
        for (int i = 0; i < A.n(); ++i)
            for (int j = 0; j < A.n(); ++j)
                if (j != i && A.data[i][j] != 0 && !visit(i, j))
                    return false;
        return true;
    });
}

bool sparseConsistentlyOrdered(const SparseMatrix& A)
{
    return consistentlyOrdered(A.n(), [&A](const auto& visit) {
        for (int i = 0; i < A.n(); ++i)
            for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e)
                if (A.value[e] != 0 && !visit(i, static_cast<int>(A.column[e])))
                    return false;
        return true;
    });
}

// The margin for a factorisation's rounding: 2 (n + 1) ε times the largest absolute row sum.
double roundingMargin(int n, double largestRowSum)
{
    return 2.0 * (n + 1) * std::numeric_limits<double>::epsilon() * largestRowSum;
}

// A factorisation that fails, by its status or by throwing, finds no positive definite matrix.
template <typename Factorisation, typename Matrix> bool factors(const Matrix& matrix)
{
    return nothingIfItFails([&]() -> std::optional<bool> {
               const Factorisation cholesky(matrix);
               return cholesky.info() == Eigen::Success;
           })
        .value_or(false);
}

// Whether A factors, and A less the margin on its diagonal too (which is left so).
template <typename Factorisation, typename EigenMatrix>
Definiteness definitenessOf(EigenMatrix& matrix, double margin)
{
    if (!factors<Factorisation>(matrix))
        return Definiteness::NOT_POSITIVE;
    for (Eigen::Index i = 0; i < matrix.rows(); ++i)
        matrix.coeffRef(i, i) -= margin;
    return factors<Factorisation>(matrix) ? Definiteness::SHOWN : Definiteness::WITHIN_ROUNDING;
}

Definiteness denseDefiniteness(const Matrix& A)
{
    const int n = A.n();
    Eigen::MatrixXd dense(n, n);
    double largestRowSum = 0;
    for (int i = 0; i < n; ++i) {
        double rowSum = 0;
        for (int j = 0; j < n; ++j) {
            dense(i, j) = A.data[i][j];
            rowSum += std::fabs(A.data[i][j]);
        }
        largestRowSum = std::fmax(largestRowSum, rowSum);
    }
    return definitenessOf<Eigen::LLT<Eigen::MatrixXd>>(dense, roundingMargin(n, largestRowSum));
}

// The same of sparse rows: an entry the file left out is a zero.
std::optional<int> firstSparseRowNotFinite(const LinearSystem& system)
{
    const SparseMatrix& A = system.sparse;
    for (int i = 0; i < A.n(); ++i) {
        bool finite = std::isfinite(system.b.data[i]) && std::isfinite(system.x.data[i]) &&
                      std::isfinite(A.diagonal[i]);
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e)
            finite = finite && std::isfinite(A.value[e]);
        if (!finite)
            return i + 1;
    }
    return std::nullopt;
}

void judgeSparseDominance(const SparseMatrix& A, MatrixProperties& properties)
{
    judgeDominance(
        A.n(),
        [&A](int i) {
            double others = 0;
            for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e)
                others += std::fabs(A.value[e]);
            return std::pair(std::fabs(A.diagonal[i]), others);
        },
        properties);
}

// The first pair (i < j), in the dense scan's order, whose two entries differ: only places where
// one of the two is stored can.
std::optional<std::pair<int, int>> firstSparseAsymmetricEntry(const SparseMatrix& A)
{
    std::optional<std::pair<int, int>> first;
    for (int i = 0; i < A.n(); ++i)
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
            const int j = static_cast<int>(A.column[e]);
            if (A.value[e] == storedEntry(A, j, i))
                continue;
            const std::pair<int, int> pair(std::min(i, j) + 1, std::max(i, j) + 1);
            if (!first || pair < *first)
                first = pair;
        }
    return first;
}

// Every diagonal entry is stored, so that the margin can be taken from it in place.
Definiteness sparseDefiniteness(const SparseMatrix& A)
{
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(A.nonzeros() + static_cast<std::size_t>(A.n()));
    double largestRowSum = 0;
    for (int i = 0; i < A.n(); ++i) {
        entries.emplace_back(i, i, A.diagonal[i]);
        double rowSum = std::fabs(A.diagonal[i]);
        for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
            entries.emplace_back(i, static_cast<int>(A.column[e]), A.value[e]);
            rowSum += std::fabs(A.value[e]);
        }
        largestRowSum = std::fmax(largestRowSum, rowSum);
    }
    Eigen::SparseMatrix<double> matrix(A.n(), A.n());
    matrix.setFromTriplets(entries.begin(), entries.end());
    return definitenessOf<Eigen::SimplicialLLT<Eigen::SparseMatrix<double>>>(
        matrix, roundingMargin(A.n(), largestRowSum));
}

MatrixProperties sparsePropertiesOf(const LinearSystem& system)
{
    MatrixProperties properties;
    properties.notFiniteRow = firstSparseRowNotFinite(system);
    if (properties.notFiniteRow)
        return properties;
    const SparseMatrix& A = system.sparse;
    const auto zero = std::find(A.diagonal.begin(), A.diagonal.end(), 0.0);
    if (zero != A.diagonal.end())
        properties.zeroDiagonalRow = static_cast<int>(zero - A.diagonal.begin()) + 1;
    judgeSparseDominance(A, properties);
    properties.consistentlyOrdered = sparseConsistentlyOrdered(A);
    properties.asymmetricEntry = firstSparseAsymmetricEntry(A);
    properties.symmetric = !properties.asymmetricEntry;
    if (properties.symmetric && A.n() <= LARGEST_CHOLESKY)
        properties.definiteness = sparseDefiniteness(A);
    return properties;
}

MatrixProperties densePropertiesOf(const LinearSystem& system, const Matrix& A)
{
    MatrixProperties properties;
    properties.notFiniteRow = firstRowNotFinite(system);
    if (properties.notFiniteRow)
        return properties;
    properties.zeroDiagonalRow = firstZeroOnTheDiagonal(A);
    judgeDenseDominance(A, properties);
    properties.consistentlyOrdered = denseConsistentlyOrdered(A);
    properties.asymmetricEntry = firstAsymmetricEntry(A);
    properties.symmetric = !properties.asymmetricEntry;
    if (properties.symmetric)
        properties.definiteness = denseDefiniteness(A);
    return properties;
}

} // namespace

MatrixProperties propertiesOf(const LinearSystem& system)
{
    return onStoredMatrix(
        system, [&](const Matrix& A) { return densePropertiesOf(system, A); },
        [&](const SparseMatrix&) { return sparsePropertiesOf(system); });
}

std::optional<std::vector<double>> diagonalOfOneSign(const LinearSystem& system)
{
    std::vector<double> diagonal = diagonalOf(system);
    const bool positive = std::ranges::all_of(diagonal, [](double d) { return d > 0; });
    const bool negative = std::ranges::all_of(diagonal, [](double d) { return d < 0; });
    return positive || negative ? std::optional(std::move(diagonal)) : std::nullopt;
}

} // namespace itersolve

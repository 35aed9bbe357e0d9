// The analysis of systems past the plain layout's size, held as sparse rows: the entries' findings
// as the dense rows give them, the radii of the 2-D model problem against their formulas, and
// what is not computed past the sizes where it would take minutes.
#include "analysis/spectral_radius.h"
#include "analysis/system_analysis.h"
#include "records/sparse_matrix.h"

#include <Eigen/Eigenvalues>

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

// The dense rows as sparse ones (the entries that are not zero), with b of ones and x of zeros.
LinearSystem sparseSystemOf(const Matrix& A)
{
    LinearSystem system;
    system.sparse = sparseRows(A);
    system.b.data.assign(static_cast<std::size_t>(A.n()), 1.0);
    system.x.data.assign(static_cast<std::size_t>(A.n()), 0.0);
    return system;
}

LinearSystem denseSystemOf(const Matrix& A)
{
    LinearSystem system;
    system.A = A;
    system.b.data.assign(static_cast<std::size_t>(A.n()), 1.0);
    system.x.data.assign(static_cast<std::size_t>(A.n()), 0.0);
    return system;
}

// The 2-D model problem on an m x m grid, as dense rows.
Matrix modelProblem(int m)
{
    Matrix A;
    const int n = m * m;
    createMatrixRows(A, n);
    for (int k = 0; k < n; ++k) {
        A.data[k][k] = 4;
        if (k % m > 0)
            A.data[k][k - 1] = -1;
        if (k % m < m - 1)
            A.data[k][k + 1] = -1;
        if (k >= m)
            A.data[k][k - m] = -1;
        if (k + m < n)
            A.data[k][k + m] = -1;
    }
    return A;
}

void expectSameProperties(const MatrixProperties& sparse, const MatrixProperties& dense)
{
    EXPECT_EQ(sparse.notFiniteRow, dense.notFiniteRow);
    EXPECT_EQ(sparse.zeroDiagonalRow, dense.zeroDiagonalRow);
    EXPECT_EQ(sparse.dominance, dense.dominance);
    EXPECT_EQ(sparse.dominanceRow, dense.dominanceRow);
    EXPECT_EQ(sparse.symmetric, dense.symmetric);
    EXPECT_EQ(sparse.asymmetricEntry, dense.asymmetricEntry);
    EXPECT_EQ(sparse.definiteness, dense.definiteness);
    EXPECT_EQ(sparse.consistentlyOrdered, dense.consistentlyOrdered);
}

// Random sparse matrices past the dense size, each finding on both sides of its line: an entry
// whose mirror is missing, a mirror that differs, a row that is not dominant, a zero on the
// diagonal, one that is not finite, a symmetric one that is or is not positive definite, and two
// mirrors missing whose rows come in the other order than their pairs.
TEST(SparseAnalysis, TheEntriesFindingsAreTheDenseRows)
{
    const int n = 24 * 24;
    std::mt19937_64 random(11);
    static_assert(n > LARGEST_WHOLE_SOR);
    for (int trial = 0; trial < 8; ++trial) {
        Matrix A = modelProblem(24);
        const int i = static_cast<int>(random() % (n - 30)) + 30;
        switch (trial) {
        case 1: // a mirror missing, below the diagonal
            A.data[i][i - 30] = 0.5;
            break;
        case 2:
            A.data[300][301] = -1.5; // a mirror that differs; row 300 no longer dominant
            break;
        case 3:
            A.data[17][17] = 0;
            break;
        case 4:
            A.data[40][41] = INFINITY;
            break;
        case 5: // symmetric, not positive definite
            A.data[100][100] = -4;
            break;
        case 6:
            A.data[5][5] = 4.5;
            break;
        case 7: // two mirrors missing: row 101's is met first by rows, (11, 201) first in the
                // upper half, which the finding names
            A.data[100][150] = 0.5;
            A.data[200][10] = 0.5;
            break;
        default:
            break;
        }
        expectSameProperties(propertiesOf(sparseSystemOf(A)), propertiesOf(denseSystemOf(A)));
    }
}

// The model problem past the dense size: Jacobi's radius is cos(pi h), Gauss-Seidel's its square,
// and the best factor Young's 2 / (1 + sin(pi h)), whose radius is that factor less 1.
TEST(SparseAnalysis, RadiiOfTheModelProblemMatchTheFormulas)
{
    const int m = 25;
    const LinearSystem system = sparseSystemOf(modelProblem(m));
    const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
    const double h = std::numbers::pi / (m + 1);
    ASSERT_EQ(analysis.methods.size(), 3u);
    ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius && analysis.best);
    EXPECT_NEAR(*analysis.methods[0].radius, std::cos(h), 1e-10);
    EXPECT_NEAR(*analysis.methods[1].radius, std::cos(h) * std::cos(h), 1e-10);
    EXPECT_NEAR(analysis.best->omega, 2 / (1 + std::sin(h)), 1e-8);
    EXPECT_TRUE(analysis.best->radiusByTheory);
    EXPECT_EQ(analysis.best->radius, analysis.best->omega - 1);
    EXPECT_EQ(analysis.properties.definiteness, Definiteness::SHOWN);
    for (const MethodAnalysis& method : analysis.methods)
        EXPECT_TRUE(method.converges() && method.forecast);
}

// tridiag(-1, 2, -1) of 1000 equations, whose eigenvalues crowd both ends of Jacobi's spectrum:
// its radius cos(pi / 1001) and Gauss-Seidel's its square (the matrix consistently ordered).
TEST(SparseAnalysis, BothRadiiOfALongTridiagonal)
{
    const int n = 1000;
    Matrix A;
    createMatrixRows(A, n);
    for (int k = 0; k < n; ++k) {
        A.data[k][k] = 2;
        if (k > 0)
            A.data[k][k - 1] = -1;
        if (k + 1 < n)
            A.data[k][k + 1] = -1;
    }
    const SystemAnalysis analysis = analyzeSystem(sparseSystemOf(A), 1e-6, 100);
    ASSERT_GE(analysis.methods.size(), 2u);
    ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius);
    const double c = std::cos(std::numbers::pi / (n + 1));
    EXPECT_NEAR(*analysis.methods[0].radius, c, 1e-14);
    EXPECT_NEAR(*analysis.methods[1].radius, c * c, 1e-14);
}

// A diagonal system of n equations, its diagonal 2 but for a -2 in the last row where
// `mixedSigns`, and with a 1 two places right of the diagonal in the first row where
// `offTridiagonal`.
LinearSystem diagonalSystem(int n, bool mixedSigns, bool offTridiagonal)
{
    LinearSystem system;
    system.sparse.diagonal.assign(static_cast<std::size_t>(n), 2.0);
    if (mixedSigns)
        system.sparse.diagonal.back() = -2.0;
    system.sparse.rowStart.assign(static_cast<std::size_t>(n) + 1, offTridiagonal ? 1 : 0);
    system.sparse.rowStart[0] = 0;
    system.sparse.upperStart.assign(static_cast<std::size_t>(n), offTridiagonal ? 1 : 0);
    system.sparse.upperStart[0] = 0;
    if (offTridiagonal) {
        system.sparse.column.push_back(2);
        system.sparse.value.push_back(1.0);
    }
    system.b.data.assign(static_cast<std::size_t>(n), 1.0);
    system.x.data.assign(static_cast<std::size_t>(n), 0.0);
    return system;
}

// Past LARGE_SYSTEM equations Arnoldi is not tried and no factorisation made: only a symmetric
// matrix with a diagonal of one sign (by Lanczos) or a tridiagonal one whose Jacobi matrix is
// diagonally similar to a symmetric one (a diagonal one of any signs is) gets Jacobi's radius, up
// to LARGEST_LANCZOS equations, and every other says at once that no radius is computed instead
// of taking minutes.
TEST(SparseAnalysis, PastTheLargeSizeOnlyTheStructureGivesRadii)
{
    const struct {
        int n;
        bool mixedSigns;
        bool offTridiagonal;
        bool radiiComputed;
    } cases[] = {{LARGE_SYSTEM + 1, false, false, true},
                 {LARGE_SYSTEM + 1, true, false, true},
                 {LARGE_SYSTEM + 1, true, true, false},
                 {LARGEST_LANCZOS + 1, false, false, false}};
    for (const auto& c : cases) {
        const LinearSystem system = diagonalSystem(c.n, c.mixedSigns, c.offTridiagonal);
        const SystemAnalysis analysis = analyzeSystem(system, std::nullopt, 100);
        EXPECT_EQ(analysis.radiiComputed, c.radiiComputed) << c.n;
        EXPECT_EQ(analysis.properties.symmetric, !c.offTridiagonal);
        EXPECT_EQ(analysis.properties.definiteness, Definiteness::NOT_CHECKED);
        if (!c.radiiComputed) {
            EXPECT_TRUE(analysis.methods.empty());
            EXPECT_FALSE(bestOmegaFor(system));
            continue;
        }
        ASSERT_FALSE(analysis.methods.empty());
        EXPECT_EQ(analysis.methods[0].radius, 0.0); // the diagonal is Jacobi's whole matrix
    }
}

// The circulant tridiag(-1, 2, -1) with its corners is singular, (1, ..., 1) in its null space:
// never shown positive definite, in either form. Lifted by 1e-14 it is positive definite, but
// by less than the factorisation's rounding can tell: it factors, and is not shown.
TEST(SparseAnalysis, PositiveDefiniteOnlyWhereTheFactorisationShowsIt)
{
    for (const int n : {12, 101, 600}) {
        Matrix A;
        createMatrixRows(A, n);
        for (int k = 0; k < n; ++k) {
            A.data[k][k] = 2;
            A.data[k][(k + 1) % n] = -1;
            A.data[k][(k + n - 1) % n] = -1;
        }
        const MatrixProperties singular = propertiesOf(sparseSystemOf(A));
        EXPECT_TRUE(singular.symmetric) << n;
        EXPECT_NE(singular.definiteness, Definiteness::SHOWN) << n;
        EXPECT_NE(propertiesOf(denseSystemOf(A)).definiteness, Definiteness::SHOWN) << n;
        for (int k = 0; k < n; ++k)
            A.data[k][k] = 2 + 1e-14;
        EXPECT_EQ(propertiesOf(sparseSystemOf(A)).definiteness, Definiteness::WITHIN_ROUNDING) << n;
        EXPECT_EQ(propertiesOf(denseSystemOf(A)).definiteness, Definiteness::WITHIN_ROUNDING) << n;
        for (int k = 0; k < n; ++k)
            A.data[k][k] = 2.001;
        EXPECT_EQ(propertiesOf(sparseSystemOf(A)).definiteness, Definiteness::SHOWN) << n;
        EXPECT_EQ(propertiesOf(denseSystemOf(A)).definiteness, Definiteness::SHOWN) << n;
    }
}

// A matrix of n rows with `d` on the diagonal and -1 at each (i, j) of `entries`.
Matrix patternMatrix(int n, double d, const std::vector<std::pair<int, int>>& entries)
{
    Matrix A;
    createMatrixRows(A, n);
    for (int k = 0; k < n; ++k)
        A.data[k][k] = d;
    for (const auto& [i, j] : entries)
        A.data[i][j] = -1;
    return A;
}

// Both entries of each pair.
std::vector<std::pair<int, int>> mirrored(const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<std::pair<int, int>> entries;
    for (const auto& [i, j] : pairs) {
        entries.emplace_back(i, j);
        entries.emplace_back(j, i);
    }
    return entries;
}

// The grid's neighbours on an m x m grid, its points numbered by `number(row, column)`; with
// `diagonals`, the 9-point stencil's corners too.
std::vector<std::pair<int, int>> gridPairs(int m, const std::function<int(int, int)>& number,
                                           bool diagonals)
{
    std::vector<std::pair<int, int>> pairs;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) {
            if (c + 1 < m)
                pairs.emplace_back(number(r, c), number(r, c + 1));
            if (r + 1 < m)
                pairs.emplace_back(number(r, c), number(r + 1, c));
            if (diagonals && r + 1 < m && c + 1 < m)
                pairs.emplace_back(number(r, c), number(r + 1, c + 1));
            if (diagonals && r + 1 < m && c > 0)
                pairs.emplace_back(number(r, c), number(r + 1, c - 1));
        }
    return pairs;
}

std::vector<std::pair<int, int>> chain(int n)
{
    std::vector<std::pair<int, int>> pairs;
    for (int k = 0; k + 1 < n; ++k)
        pairs.emplace_back(k, k + 1);
    return pairs;
}

struct OrderingCase {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> entries;
    bool consistentlyOrdered;
};

// Whether an ordering vector exists, worked out by hand for each pattern: g(j) - g(i) must be 1
// for an entry right of the diagonal and -1 left of it. A cycle whose steps up and down do not
// cancel (the corners of a circulant, a triangle, 1-2-3-4-1, the 9-point stencil's diagonals)
// has none; a chain, a grid in natural or red-black order, a star and one-sided entries have one.
TEST(SparseAnalysis, ConsistentOrderingIsFoundFromThePattern)
{
    const int m = 5;
    const auto natural = [](int r, int c) { return r * m + c; };
    // Red points (r + c even) first, each colour in natural order.
    const auto redBlack = [](int r, int c) {
        const int index = r * m + c;
        return (r + c) % 2 == 0 ? index / 2 : (m * m + 1) / 2 + index / 2;
    };
    std::vector<std::pair<int, int>> circulant = chain(8);
    circulant.emplace_back(0, 7);
    std::vector<std::pair<int, int>> star;
    for (int k = 0; k < 9; ++k)
        if (k != 4)
            star.emplace_back(4, k);
    std::vector<std::pair<int, int>> full;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j)
                full.emplace_back(i, j);
    const OrderingCase cases[] = {
        {"diagonal", 6, {}, true},
        {"tridiagonal", 9, mirrored(chain(9)), true},
        {"upper bidiagonal", 9, chain(9), true},
        {"model problem, natural order", m * m, mirrored(gridPairs(m, natural, false)), true},
        {"model problem, red-black order", m * m, mirrored(gridPairs(m, redBlack, false)), true},
        {"star about its middle row", 9, mirrored(star), true},
        {"square 0-1, 0-2, 1-3, 2-3", 4, mirrored({{0, 1}, {0, 2}, {1, 3}, {2, 3}}), true},
        {"circulant with its corners", 8, mirrored(circulant), false},
        {"triangle, above the diagonal alone", 3, {{0, 1}, {1, 2}, {0, 2}}, false},
        {"triangle", 3, mirrored({{0, 1}, {1, 2}, {0, 2}}), false},
        {"cycle 0-1-2-3-0", 4, mirrored({{0, 1}, {1, 2}, {2, 3}, {0, 3}}), false},
        {"9-point stencil", m * m, mirrored(gridPairs(m, natural, true)), false},
        {"full", 4, full, false},
    };
    for (const OrderingCase& c : cases) {
        const Matrix A = patternMatrix(c.n, 8, c.entries);
        EXPECT_EQ(propertiesOf(denseSystemOf(A)).consistentlyOrdered, c.consistentlyOrdered)
            << c.name;
        EXPECT_EQ(propertiesOf(sparseSystemOf(A)).consistentlyOrdered, c.consistentlyOrdered)
            << c.name;
    }
}

// tridiag(-1, d, -1) of n rows.
Matrix tridiagonal(int n, double d) { return patternMatrix(n, d, mirrored(chain(n))); }

struct RadiusCase {
    int n;
    bool sparse;
};

// tridiag(-1, 4, -1) is consistently ordered and its Jacobi matrix has the eigenvalues
// cos(k pi / (n + 1)) / 2: Jacobi's radius is cos(pi / (n + 1)) / 2, Gauss-Seidel's its square,
// and past the whole decomposition the best factor is Young's 2 / (1 + sqrt(1 - rho_GS)). Half of
// Gauss-Seidel's eigenvalues are 0 in one long Jordan block, and Jacobi's come in pairs of one
// modulus, neither of which may throw the radii off.
TEST(SparseAnalysis, RadiiOfTridiagonalsMatchTheFormulas)
{
    const RadiusCase cases[] = {{100, false}, {101, false}, {120, false},
                                {150, false}, {200, false}, {250, false},
                                {501, false}, {600, true},  {1000, true}};
    for (const RadiusCase& c : cases) {
        const Matrix A = tridiagonal(c.n, 4);
        const LinearSystem system = c.sparse ? sparseSystemOf(A) : denseSystemOf(A);
        const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
        const double jacobi = std::cos(std::numbers::pi / (c.n + 1)) / 2;
        const double gaussSeidel = jacobi * jacobi;
        ASSERT_EQ(analysis.methods.size(), 3u) << c.n;
        ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius && analysis.best)
            << c.n;
        EXPECT_TRUE(analysis.properties.consistentlyOrdered) << c.n;
        EXPECT_NEAR(*analysis.methods[0].radius, jacobi, 1e-8) << c.n;
        EXPECT_NEAR(*analysis.methods[1].radius, gaussSeidel, 1e-8) << c.n;
        const double young = 2 / (1 + std::sqrt(1 - gaussSeidel));
        if (c.n > WHOLE_DECOMPOSITION_LIMIT) {
            EXPECT_NEAR(analysis.best->omega, young, 1e-8) << c.n;
            EXPECT_NEAR(analysis.best->radius, young - 1, 1e-7) << c.n;
        }
        for (const MethodAnalysis& method : analysis.methods)
            EXPECT_TRUE(method.converges() && method.forecast) << c.n;
    }
}

// The model problem on m x m grids well past the dense size: Jacobi's radius is cos(pi h) and
// Gauss-Seidel's its square, though Jacobi's eigenvalues crowd 1 (the next is
// (cos(pi h) + cos(2 pi h)) / 2).
TEST(SparseAnalysis, RadiiOfLargeModelProblemsMatchTheFormulas)
{
    for (const int m : {25, 50, 100}) {
        const LinearSystem system = sparseSystemOf(modelProblem(m));
        const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
        const double c = std::cos(std::numbers::pi / (m + 1));
        ASSERT_EQ(analysis.methods.size(), 3u) << m;
        ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius && analysis.best) << m;
        EXPECT_NEAR(*analysis.methods[0].radius, c, 1e-9) << m;
        EXPECT_NEAR(*analysis.methods[1].radius, c * c, 2e-9) << m;
        EXPECT_NEAR(analysis.best->omega, 2 / (1 + std::sin(std::numbers::pi / (m + 1))), 1e-6)
            << m;
    }
}

} // namespace

namespace {

// The largest modulus of the eigenvalues of a dense matrix, by Eigen, apart from the sweeps.
double radiusOf(const Eigen::MatrixXd& M)
{
    return Eigen::EigenSolver<Eigen::MatrixXd>(M, false).eigenvalues().cwiseAbs().maxCoeff();
}

// Dense rows past the size decomposed whole, mostly zeros, neither symmetric nor consistently
// ordered: the analysis sweeps them as sparse rows, and its radii are those of Jacobi's matrix
// D^-1 (D - A) and Gauss-Seidel's (D + L)^-1 (-U), formed and decomposed whole here.
TEST(SparseAnalysis, MostlyZeroDenseRowsHaveTheirOwnRadii)
{
    const int n = 160;
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> u(-1, 1);
    Matrix A;
    createMatrixRows(A, n);
    Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(n, n);
    for (int k = 0; k < n; ++k) {
        for (int entry = 0; entry < 6; ++entry) {
            const auto j = static_cast<int>(random() % n);
            if (j != k)
                dense(k, j) = A.data[k][j] = u(random);
        }
        dense(k, k) = A.data[k][k] = 2.5 + u(random);
    }
    const SystemAnalysis analysis = analyzeSystem(denseSystemOf(A), 1e-6, 100);
    ASSERT_GE(analysis.methods.size(), 2u);
    ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius);
    const Eigen::MatrixXd D = dense.diagonal().asDiagonal();
    const Eigen::MatrixXd lower = dense.triangularView<Eigen::StrictlyLower>();
    const Eigen::MatrixXd upper = dense.triangularView<Eigen::StrictlyUpper>();
    EXPECT_NEAR(*analysis.methods[0].radius, radiusOf(D.inverse() * (D - dense)), 1e-10);
    EXPECT_NEAR(*analysis.methods[1].radius, radiusOf(-(D + lower).inverse() * upper), 1e-10);
}

} // namespace

// The analysis of systems past the plain layout's size, held as sparse rows: the entries' findings
// as the dense rows give them, the radii of the 2-D model problem against their formulas, and
// what is not computed past the sizes where it would take minutes.
#include "analysis/spectral_radius.h"
#include "analysis/system_analysis.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

using namespace itersolve;

namespace {

// The dense rows as sparse ones (the entries that are not zero), with b and x of zeros.
LinearSystem sparseSystemOf(const Matrix& A)
{
    LinearSystem system;
    const int n = A.n();
    SparseMatrix& sparse = system.sparse;
    sparse.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        sparse.diagonal.push_back(A.data[k][k]);
        for (int j = 0; j < n; ++j) {
            if (j == k)
                sparse.upperStart.push_back(sparse.value.size());
            else if (A.data[k][j] != 0) {
                sparse.column.push_back(static_cast<std::uint32_t>(j));
                sparse.value.push_back(A.data[k][j]);
            }
        }
        sparse.rowStart.push_back(sparse.value.size());
    }
    system.b.data.assign(static_cast<std::size_t>(n), 1.0);
    system.x.data.assign(static_cast<std::size_t>(n), 0.0);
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
}

// Random sparse matrices past the dense size, each finding on both sides of its line: an entry
// whose mirror is missing, a mirror that differs, a row that is not dominant, a zero on the
// diagonal, one that is not finite, and a symmetric one that is or is not positive definite.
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

// Past LARGE_SYSTEM equations no radius is computed and no factorisation made: the analysis
// says so at once instead of taking minutes.
TEST(SparseAnalysis, PastTheLargeSizeNothingIsDecomposed)
{
    const int n = LARGE_SYSTEM + 1;
    LinearSystem system;
    system.sparse.diagonal.assign(static_cast<std::size_t>(n), 2.0);
    system.sparse.rowStart.assign(static_cast<std::size_t>(n) + 1, 0);
    system.sparse.upperStart.assign(static_cast<std::size_t>(n), 0);
    system.b.data.assign(static_cast<std::size_t>(n), 1.0);
    system.x.data.assign(static_cast<std::size_t>(n), 0.0);
    const SystemAnalysis analysis = analyzeSystem(system, std::nullopt, 100);
    EXPECT_FALSE(analysis.radiiComputed);
    EXPECT_TRUE(analysis.methods.empty());
    EXPECT_TRUE(analysis.properties.symmetric);
    EXPECT_EQ(analysis.properties.definiteness, Definiteness::NOT_CHECKED);
    EXPECT_FALSE(bestOmegaFor(system));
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

} // namespace

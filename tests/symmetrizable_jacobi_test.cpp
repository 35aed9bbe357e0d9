// Jacobi's radius of matrices whose Jacobi matrix is diagonally similar to a symmetric one,
// tridiagonal or not, against eigenvalues known in closed form, and the analysis's radii and
// forecasts past the dense size on upwind convection-diffusion matrices in one and two
// dimensions, against their formulas and against the sweeps of a plain loop.
#include "analysis/symmetrizing_scales.h"
#include "analysis/tridiagonal_radius.h"

#include "analysis/system_analysis.h"
#include "records/sparse_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

// tridiag(below, diagonal, above) of n rows as sparse rows, with b = A (1, ..., 1) and x = 0.
LinearSystem tridiagonalSystem(int n, double below, double diagonal, double above)
{
    LinearSystem system;
    SparseMatrix& A = system.sparse;
    A.rowStart.push_back(0);
    for (int k = 0; k < n; ++k) {
        A.diagonal.push_back(diagonal);
        if (k > 0) {
            A.column.push_back(static_cast<std::uint32_t>(k - 1));
            A.value.push_back(below);
        }
        A.upperStart.push_back(A.value.size());
        if (k + 1 < n) {
            A.column.push_back(static_cast<std::uint32_t>(k + 1));
            A.value.push_back(above);
        }
        A.rowStart.push_back(A.value.size());
    }
    A.storedDiagonals = static_cast<std::size_t>(n);
    system.b = timesOnes(A);
    system.solutionIsOnes = true;
    system.x.data.assign(static_cast<std::size_t>(n), 0.0);
    return system;
}

// The upwind convection-diffusion matrix tridiag(-(1 + g), 2, -(1 - g)).
LinearSystem upwind(int n, double g) { return tridiagonalSystem(n, -(1 + g), 2, -(1 - g)); }

// Its Jacobi matrix is similar by diag(r^k), r = sqrt((1 + g) / (1 - g)), to tridiag(c, 0, c)
// with c = sqrt(1 - g^2) / 2, whose eigenvalues are 2 c cos(k pi / (n + 1)).
double upwindJacobiRadius(int n, double g)
{
    return std::sqrt(1 - g * g) * std::cos(std::numbers::pi / (n + 1));
}

TEST(TridiagonalJacobi, UpwindConvectionHasTheRadiusOfItsFormula)
{
    for (const int n : {600, 5000, 100'000})
        for (const double g : {0.3, 0.95, 0.999}) {
            const std::optional<TridiagonalJacobi> jacobi = tridiagonalJacobi(upwind(n, g).sparse);
            ASSERT_TRUE(jacobi) << n << " " << g;
            const double radius = upwindJacobiRadius(n, g);
            EXPECT_NEAR(jacobi->radius, radius, 1e-14 * radius) << n << " " << g;
            // r^(n - 1): the similarity's condition number.
            const double logCondition = (n - 1) * std::log((1 + g) / (1 - g)) / 2;
            EXPECT_NEAR(jacobi->logSimilarityCondition, logCondition, 1e-11 * logCondition)
                << n << " " << g;
        }
}

struct SmallCase {
    const char* name;
    std::vector<double> diagonal;
    std::vector<std::tuple<int, int, double>> entries;
    std::optional<double> radius;
};

// Sparse rows holding the entries (row, column, value) as given, zeros too.
SparseMatrix storedAsGiven(const std::vector<double>& diagonal,
                           std::vector<std::tuple<int, int, double>> entries)
{
    std::sort(entries.begin(), entries.end());
    SparseMatrix A;
    A.diagonal = diagonal;
    A.storedDiagonals = diagonal.size();
    A.rowStart.push_back(0);
    std::size_t e = 0;
    for (int k = 0; k < A.n(); ++k) {
        for (; e < entries.size() && std::get<0>(entries[e]) == k; ++e) {
            const auto [i, j, value] = entries[e];
            if (j > k && A.upperStart.size() == static_cast<std::size_t>(k))
                A.upperStart.push_back(A.value.size());
            A.column.push_back(static_cast<std::uint32_t>(j));
            A.value.push_back(value);
        }
        if (A.upperStart.size() == static_cast<std::size_t>(k))
            A.upperStart.push_back(A.value.size());
        A.rowStart.push_back(A.value.size());
    }
    return A;
}

// Small matrices whose Jacobi eigenvalues are worked out by hand: J = -D^-1 (L + U) has the
// eigenvalues of tridiag(s, 0, s) with s the roots of J(i, i+1) J(i+1, i), where those products
// are positive (or both entries zero); nothing elsewhere.
TEST(TridiagonalJacobi, OnlyWhereJacobisMatrixIsSimilarToASymmetricOne)
{
    const SmallCase cases[] = {
        // J(1, 2) J(2, 1) = 1/4: eigenvalues +-1/2, though A's own product is -1.
        {"diagonal of mixed signs", {2, -2}, {{0, 1, 1}, {1, 0, -1}}, 0.5},
        // tridiag(-1, 2, -1) of 5: cos(pi / 6).
        {"second difference",
         {2, 2, 2, 2, 2},
         {{0, 1, -1},
          {1, 0, -1},
          {1, 2, -1},
          {2, 1, -1},
          {2, 3, -1},
          {3, 2, -1},
          {3, 4, -1},
          {4, 3, -1}},
         std::sqrt(3.0) / 2},
        // Blocks {1, 2} and {3, 4}: products 1/4 (a skew pair) and 1/16.
        {"uncoupled blocks", {4, 4, 4, 4}, {{0, 1, -1}, {1, 0, -4}, {2, 3, -1}, {3, 2, -1}}, 0.5},
        {"diagonal", {3, -1, 7}, {}, 0.0},
        {"stored zeros", {2, 2, 2}, {{0, 1, 0}, {1, 0, 0}, {1, 2, -1}, {2, 1, -1}}, 0.5},
        {"one side zero", {2, 2, 2}, {{0, 1, -1}, {1, 2, -1}, {2, 1, -1}}, std::nullopt},
        {"opposite signs", {2, 2, 2}, {{0, 1, -1}, {1, 0, 1}}, std::nullopt},
        {"an entry two off the diagonal", {2, 2, 2}, {{0, 2, -1}, {2, 0, -1}}, std::nullopt},
        {"a product that underflows", {1, 1}, {{0, 1, 1e-200}, {1, 0, 1e-200}}, std::nullopt},
    };
    for (const SmallCase& c : cases) {
        const SparseMatrix sparse = storedAsGiven(c.diagonal, c.entries);
        const std::optional<TridiagonalJacobi> jacobi = tridiagonalJacobi(sparse);
        ASSERT_EQ(jacobi.has_value(), c.radius.has_value()) << c.name;
        if (c.radius) {
            EXPECT_NEAR(jacobi->radius, *c.radius, 1e-15) << c.name;
        }
    }
}

// The sweeps a plain loop over the sparse rows takes from x = 0 until its largest change is
// within the precision, at most `most` (0 where it takes more): Jacobi at omega = 0, or
// over-relaxation at omega (1: Gauss-Seidel).
long long plainSweeps(const LinearSystem& system, double omega, double precision, long long most)
{
    const SparseMatrix& A = system.sparse;
    const auto n = static_cast<std::size_t>(A.n());
    std::vector<double> x(n, 0.0);
    std::vector<double> old(n);
    for (long long sweep = 1; sweep <= most; ++sweep) {
        old = x;
        const std::vector<double>& left = omega == 0 ? old : x;
        double largest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double sum = system.b.data[i];
            for (std::size_t e = A.rowStart[i]; e < A.rowStart[i + 1]; ++e) {
                const std::size_t j = A.column[e];
                sum -= A.value[e] * (j < i ? left[j] : old[j]);
            }
            const double plain = sum / A.diagonal[i];
            x[i] = omega == 0 ? plain : old[i] + omega * (plain - old[i]);
            largest = std::max(largest, std::fabs(x[i] - old[i]));
        }
        if (largest <= precision)
            return sweep;
    }
    return 0;
}

// Every forecast the analysis makes is within a tenth (or 2 sweeps) of a plain loop's sweeps.
void expectForecastsLand(const LinearSystem& system, const SystemAnalysis& analysis,
                         double precision, const std::string& name)
{
    const double omegas[] = {0, 1, analysis.best ? analysis.best->omega : 1};
    for (std::size_t m = 0; m < analysis.methods.size(); ++m) {
        const std::optional<SweepForecast>& forecast = analysis.methods[m].forecast;
        if (!forecast)
            continue;
        ASSERT_FALSE(forecast->more) << name << " " << m;
        const long long sweeps =
            plainSweeps(system, omegas[m], precision, 2 * forecast->sweeps + 10);
        EXPECT_LE(std::llabs(sweeps - forecast->sweeps),
                  std::max(2.0, 0.1 * static_cast<double>(sweeps)))
            << name << " " << m << ": forecast " << forecast->sweeps;
    }
}

// Past the dense size the upwind matrix gets Jacobi's radius of its formula, Gauss-Seidel's as
// its square and Young's factor, exact, at every size (Arnoldi settled on none of them, or on a
// wrong one, and past 100000 equations was not tried). Far from normal, its changes are carried
// downstream before they shrink by the radius, for sweeps that the radius does not show: every
// forecast made is within a tenth (or 2 sweeps) of a plain loop's sweeps, and where none could
// be checked so, none is made (tridiag(-1.05, 2, -0.95) of 5000 equations: 120128 Jacobi sweeps,
// where the radius alone says 9266).
TEST(TridiagonalJacobi, TheAnalysisOfUpwindConvectionIsExactAndItsForecastsHonest)
{
    const struct {
        int n;
        double g;
    } cases[] = {{600, 0.5}, {600, 0.95}, {5000, 0.05}, {5000, 0.95}, {100'000, 0.95}};
    const double precision = 1e-6;
    for (const auto& c : cases) {
        const LinearSystem system = upwind(c.n, c.g);
        const SystemAnalysis analysis = analyzeSystem(system, precision, 100);
        ASSERT_EQ(analysis.methods.size(), 3u) << c.n << " " << c.g;
        ASSERT_TRUE(analysis.best) << c.n << " " << c.g;
        const double jacobi = upwindJacobiRadius(c.n, c.g);
        EXPECT_NEAR(*analysis.methods[0].radius, jacobi, 1e-14 * jacobi) << c.n << " " << c.g;
        EXPECT_NEAR(*analysis.methods[1].radius, jacobi * jacobi, 1e-14 * jacobi)
            << c.n << " " << c.g;
        const double young = 2 / (1 + std::sqrt(1 - jacobi * jacobi));
        EXPECT_NEAR(analysis.best->omega, young, 1e-14) << c.n << " " << c.g;
        EXPECT_EQ(analysis.best->from, OmegaFrom::YOUNG_ORDERED) << c.n << " " << c.g;
        expectForecastsLand(system, analysis, precision,
                            std::to_string(c.n) + " " + std::to_string(c.g));
    }
}

// The 2-D upwind convection-diffusion matrix on an m x m grid in natural order: 4 on the
// diagonal, -(1 + gx) and -(1 - gx) beside it in a row of the grid, -(1 + gy) and -(1 - gy) a row
// of the grid away.
std::vector<std::tuple<int, int, double>> upwindGrid(int m, double gx, double gy)
{
    std::vector<std::tuple<int, int, double>> entries;
    for (int k = 0; k < m * m; ++k) {
        const int column = k % m;
        if (column > 0)
            entries.emplace_back(k, k - 1, -(1 + gx));
        if (column + 1 < m)
            entries.emplace_back(k, k + 1, -(1 - gx));
        if (k >= m)
            entries.emplace_back(k, k - m, -(1 + gy));
        if (k + m < m * m)
            entries.emplace_back(k, k + m, -(1 - gy));
    }
    return entries;
}

LinearSystem systemOf(SparseMatrix A)
{
    LinearSystem system;
    system.b = timesOnes(A);
    system.solutionIsOnes = true;
    system.x.data.assign(static_cast<std::size_t>(A.n()), 0.0);
    system.sparse = std::move(A);
    return system;
}

// Its Jacobi matrix is similar by diag(rx^column ry^row) to the symmetric one with
// sqrt(1 - gx^2) / 4 and sqrt(1 - gy^2) / 4 for the couplings, whose largest eigenvalue is
// (sqrt(1 - gx^2) + sqrt(1 - gy^2)) cos(pi / (m + 1)) / 2; the matrix is consistently ordered,
// so Gauss-Seidel's radius is its square and Young's factor the best, exactly.
TEST(SymmetrizingScales, TheUpwindGridHasTheRadiiOfItsFormula)
{
    const struct {
        int m;
        double gx;
        double gy;
    } cases[] = {{30, 0.5, 0.2}, {30, 0.9, 0.9}, {100, 0.3, 0.6}};
    for (const auto& c : cases) {
        const int n = c.m * c.m;
        const LinearSystem system = systemOf(storedAsGiven(
            std::vector<double>(static_cast<std::size_t>(n), 4), upwindGrid(c.m, c.gx, c.gy)));
        const SystemAnalysis analysis = analyzeSystem(system, 1e-6, 100);
        ASSERT_EQ(analysis.methods.size(), 3u) << c.m;
        ASSERT_TRUE(analysis.methods[0].radius && analysis.methods[1].radius && analysis.best);
        const double jacobi = (std::sqrt(1 - c.gx * c.gx) + std::sqrt(1 - c.gy * c.gy)) *
                              std::cos(std::numbers::pi / (c.m + 1)) / 2;
        EXPECT_NEAR(*analysis.methods[0].radius, jacobi, 1e-12) << c.m << " " << c.gx;
        EXPECT_NEAR(*analysis.methods[1].radius, jacobi * jacobi, 1e-12) << c.m << " " << c.gx;
        EXPECT_EQ(analysis.best->from, OmegaFrom::YOUNG_ORDERED) << c.m << " " << c.gx;
        // rx^(m - 1) ry^(m - 1): the similarity's condition number.
        const double logCondition =
            (c.m - 1) * (std::log((1 + c.gx) / (1 - c.gx)) + std::log((1 + c.gy) / (1 - c.gy))) / 2;
        EXPECT_NEAR(analysis.logSimilarityCondition, logCondition, 1e-9 * logCondition) << c.m;
        expectForecastsLand(system, analysis, 1e-6,
                            std::to_string(c.m) + " " + std::to_string(c.gx));
    }
}

// Scales exist where the pattern is symmetric, each pair's ratio J(j, i) / J(i, j) positive and
// the ratios' products around every cycle 1, and make diag(s) J diag(s)^-1 symmetric; a cycle
// whose ratios do not meet, a pair of opposite signs or an entry without its mirror has none.
TEST(SymmetrizingScales, OnlyWhereEveryCycleMeets)
{
    // The square 0-1-3-2-0: ratios 4 along 0-1 and 2-3, 1/9 along 0-2 and 1-3 meet.
    const std::vector<std::tuple<int, int, double>> square = {{0, 1, -1}, {1, 0, -4}, {0, 2, -9},
                                                              {2, 0, -1}, {1, 3, -9}, {3, 1, -1},
                                                              {2, 3, -1}, {3, 2, -4}};
    std::vector<std::tuple<int, int, double>> skewed = square;
    std::get<2>(skewed.back()) = -5; // 2-3's ratio 5: the cycle's product 5/4
    std::vector<std::tuple<int, int, double>> opposite = square;
    std::get<2>(opposite.back()) = 4;
    std::vector<std::tuple<int, int, double>> oneSided = square;
    oneSided.pop_back();
    const std::vector<double> diagonal(4, 10);
    const std::optional<SymmetrizingScales> scales =
        symmetrizingScales(storedAsGiven(diagonal, square));
    ASSERT_TRUE(scales);
    for (const auto& [i, j, value] : square) {
        const double mirror = [&, i = i, j = j] {
            for (const auto& [k, l, v] : square)
                if (k == j && l == i)
                    return v;
            return 0.0;
        }();
        const auto si = scales->scales[static_cast<std::size_t>(i)];
        const auto sj = scales->scales[static_cast<std::size_t>(j)];
        EXPECT_NEAR(si * value / sj, sj * mirror / si, 1e-15 * std::fabs(si * value / sj))
            << i << " " << j;
    }
    // max s / min s: sqrt(4) along one side times sqrt(9) along the other.
    EXPECT_NEAR(scales->logCondition, std::log(6.0), 1e-15);
    EXPECT_FALSE(symmetrizingScales(storedAsGiven(diagonal, skewed)));
    EXPECT_FALSE(symmetrizingScales(storedAsGiven(diagonal, opposite)));
    EXPECT_FALSE(symmetrizingScales(storedAsGiven(diagonal, oneSided)));
}

} // namespace

// The ends of symmetric spectra known in closed form, found by the plain Lanczos recurrence.
#include "analysis/lanczos_ends.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

using namespace itersolve;

namespace {

// tridiag(-1, 2, -1), whose eigenvalues 2 - 2 cos(k pi / (n + 1)) crowd both ends as n grows.
void secondDifference(int n, const double* x, double* y)
{
    for (int i = 0; i < n; ++i)
        y[i] = 2 * x[i] - (i > 0 ? x[i - 1] : 0) - (i + 1 < n ? x[i + 1] : 0);
}

TEST(LanczosEnds, TheSecondDifferenceEndsAsTheirFormula)
{
    for (const int n : {1, 2, 5, 150, 1000, 5000}) {
        const std::optional<SpectrumEnds> ends =
            lanczosEnds(n, [n](const double* x, double* y) { secondDifference(n, x, y); });
        ASSERT_TRUE(ends) << n;
        const double c = std::cos(std::numbers::pi / (n + 1));
        EXPECT_NEAR(ends->lowest, 2 - 2 * c, 1e-12) << n;
        EXPECT_NEAR(ends->highest, 2 + 2 * c, 1e-12) << n;
    }
}

// A space of S spanned in a few steps ends the recurrence there, with the ends exact: u u^T has
// the eigenvalues 0 and |u|^2 only.
TEST(LanczosEnds, AFewDimensionalSpectrumEndsAtOnce)
{
    constexpr int n = 400;
    const auto rankOne = [](const double* x, double* y) {
        double dot = 0;
        for (int i = 0; i < n; ++i)
            dot += (i % 3) * x[i];
        for (int i = 0; i < n; ++i)
            y[i] = (i % 3) * dot;
    };
    const std::optional<SpectrumEnds> ends = lanczosEnds(n, rankOne);
    ASSERT_TRUE(ends);
    double squares = 0;
    for (int i = 0; i < n; ++i)
        squares += (i % 3) * (i % 3);
    EXPECT_NEAR(ends->lowest, 0, 1e-12 * squares);
    EXPECT_NEAR(ends->highest, squares, 1e-12 * squares);
}

// An isolated largest eigenvalue settles long before the least one, in a crowd: settled by the
// larger magnitude alone the least end may still be far inside the spectrum, settled by both
// ends it is the least eigenvalue, as Chebyshev's interval needs.
TEST(LanczosEnds, BothEndsSettleWhereAsked)
{
    constexpr int n = 2000;
    const auto crowdedBelow = [](const double* x, double* y) {
        for (int i = 0; i < n; ++i) {
            const double share = static_cast<double>(i) / n;
            y[i] = (i == n - 1 ? 10 : 1 + share * share) * x[i];
        }
    };
    const std::optional<SpectrumEnds> magnitude = lanczosEnds(n, crowdedBelow);
    const std::optional<SpectrumEnds> both = lanczosEnds(n, crowdedBelow, Settling::BOTH_ENDS);
    ASSERT_TRUE(magnitude);
    ASSERT_TRUE(both);
    EXPECT_NEAR(magnitude->highest, 10, 1e-12);
    EXPECT_NEAR(both->highest, 10, 1e-12);
    EXPECT_GT(magnitude->lowest - 1, 1e-6);
    EXPECT_NEAR(both->lowest, 1, 1e-9);
}

TEST(LanczosEnds, NothingWhereAValueIsNotFinite)
{
    for (const double value :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300})
        EXPECT_FALSE(lanczosEnds(50, [value](const double* x, double* y) {
            for (int i = 0; i < 50; ++i)
                y[i] = value * value * x[i] * (i + 1);
        })) << value;
}

} // namespace

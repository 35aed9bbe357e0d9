// The analysis's own logarithm and modulus, the same bits on every processor, against the C
// library's.
#include "analysis/portable_math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace itersolve;

namespace {

// Within two units in the last place of the C library's, where it is exact to about one: at the
// ends of the ranges, at the switch of the mantissa's interval, and at powers of two and ten.
TEST(PortableMath, LogarithmIsTheLibrarysToTheLastBits)
{
    const double values[] = {1,
                             2,
                             0.5,
                             0.70710678118654746,
                             0.70710678118654757,
                             10,
                             0.1,
                             1e-300,
                             4.9e-324,
                             1.7976931348623157e308,
                             0.99,
                             1 - 1e-12,
                             1 + 1e-12,
                             3.141592653589793,
                             0.9906859460363302};
    for (const double x : values) {
        const double expected = std::log(x);
        const double tolerance =
            expected == 0
                ? 1e-300
                : 2 * (std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected));
        EXPECT_NEAR(portableLog(x), expected, tolerance) << x;
    }
    EXPECT_EQ(portableLog(1), 0);
    EXPECT_EQ(portableLog(0), -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(digitsPerSweep(0.1), 1, 1e-15);
}

TEST(PortableMath, ModulusNeitherOverflowsNorUnderflows)
{
    EXPECT_EQ(modulus({3, 4}), 5);
    EXPECT_EQ(modulus({-3e300, 4e300}), 5e300);
    EXPECT_NEAR(modulus({3e-310, 4e-310}), 5e-310, 1e-323);
    EXPECT_EQ(modulus({0, -2}), 2);
    EXPECT_TRUE(std::isnan(modulus({std::nan(""), 1})));
}

} // namespace

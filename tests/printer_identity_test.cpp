// The printer's fast path against printf: the same bytes for special values, ties, random bit
// patterns and values beside every rounding boundary of the seventh digit.
#include "linear_system.h"
#include "reference/reference_forms.h"
#include "support/streams.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PrintIdentity, SameBytesAsPrintfForSpecialValuesAndTies)
{
    const Vector special{{0.0, -0.0, inf, -inf, nan, -nan, 5e-324, -5e-324, 2.2250738585072014e-308,
                          std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                          // exact ties at the seventh digit, and values just beside them
                          12345665.0, 12345675.0, 1.0078125, 0.5, 2.5, 9999999.5, 9999995.0,
                          std::nextafter(12345665.0, 0.0), std::nextafter(12345665.0, 1e9),
                          9.9999995, 9.99999949999, 1e-5, 1e22, 1e23, 123456789012345680.0,
                          std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),
                          std::bit_cast<double>(std::uint64_t{0xfff8000000000123})}};
    EXPECT_EQ(printedBy(printVector, special), printedBy(referencePrintVector, special));
}

TEST(PrintIdentity, SameBytesAsPrintfForRandomBitPatterns)
{
    std::mt19937_64 random(3);
    Vector values{std::vector<double>(20000)};
    for (std::size_t i = 0; i < values.data.size(); ++i)
        values.data[i] = i % 2 ? std::bit_cast<double>(random())
                               : std::uniform_real_distribution<double>(-1e3, 1e3)(random);
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

// Values written straight from their digits: every decimal exponent of that path, and values
// right at or beside a rounding boundary of the seventh digit.
TEST(PrintIdentity, SameBytesAsPrintfAroundRoundingBoundaries)
{
    std::mt19937_64 random(9);
    Vector values;
    char text[64];
    for (int i = 0; i < 40000; ++i) {
        const int exponent = static_cast<int>(random() % 50) - 20;
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        if (i % 2) {
            values.data.push_back((random() % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
            continue;
        }
        // d.dddddd5 with the seventh digit's half, or just short of a carry (9.9999995).
        std::snprintf(text, sizeof text, "%s%.6f5e%d", random() % 2 ? "-" : "",
                      i % 10 ? std::floor(mantissa * 1e6) / 1e6 : 9.999999, exponent);
        const double nearTie = std::strtod(text, nullptr);
        values.data.push_back(nearTie);
        values.data.push_back(std::nextafter(nearTie, 0.0));
        values.data.push_back(std::nextafter(nearTie, inf));
    }
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

// Values that round up into the next decade (9.9999995e k becomes 1.000000e k+1) or just stay
// below it, for every decimal exponent a double has, with their neighbours.
TEST(PrintIdentity, SameBytesAsPrintfWhereTheSeventhDigitCarries)
{
    Vector values;
    char text[64];
    for (int exponent = -324; exponent <= 308; ++exponent)
        for (const char* digits : {"9.9999995", "9.99999949999999", "9.9999996", "9.9999994"}) {
            std::snprintf(text, sizeof text, "%se%d", digits, exponent);
            const double value = std::strtod(text, nullptr);
            for (double near : {value, std::nextafter(value, 0.0), std::nextafter(value, inf)}) {
                values.data.push_back(near);
                values.data.push_back(-near);
            }
        }
    EXPECT_EQ(printedBy(printVector, values), printedBy(referencePrintVector, values));
}

} // namespace

// The printer's fast path against printf: the same bytes for special values, ties, random bit
// patterns and values beside every rounding boundary of the seventh digit.
#include "records/digits_writer.h"
#include "records/linear_system.h"
#include "records/number_writer.h"
#include "records/shared_printing.h"
#include "reference/reference_forms.h"
#include "support/streams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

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

// Every value at every width from 1 to 17 digits against printf's "%.{digits-1}e"; answers the
// first that differs, or an empty text.
std::string firstDifferenceAtEveryWidth(const std::vector<double>& values)
{
    for (int digits = 1; digits <= MAX_DIGITS; ++digits)
        for (const double value : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*e", digits - 1, value);
            char written[MAX_LONG_NUMBER_TEXT + 1];
            *writeNumberWithDigits(written, value, digits) = '\0';
            if (std::string(written) != expected)
                return std::to_string(digits) + " digits: " + written + " for " + expected;
        }
    return "";
}

// The doubles nearest to d.ddd5 × 10^k, the midpoint between two texts of `digits` digits, and
// their neighbours: where a printer is hardest to get right, and random values almost never go.
std::vector<double> besideMidpoints(int digits, std::mt19937_64& random)
{
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        std::string text = std::to_string(1 + random() % 9) + ".";
        for (int d = 1; d < digits; ++d)
            text += std::to_string(random() % 10);
        text += "5e" + std::to_string(static_cast<int>(random() % 600) - 300);
        const double near = std::strtod(text.c_str(), nullptr);
        for (const double v : {near, std::nextafter(near, 0.0), std::nextafter(near, inf)})
            values.insert(values.end(), {v, -v});
    }
    return values;
}

TEST(PrintIdentity, EveryWidthWritesWhatPrintfWritesForSpecialValues)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  inf,
                                  -inf,
                                  nan,
                                  -nan,
                                  5e-324,
                                  -5e-324,
                                  2.2250738585072009e-308,
                                  2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  1e22,
                                  1e23,
                                  0.1,
                                  0.3,
                                  1.0 / 3};
    for (int k = -310; k <= 308; ++k) { // powers of ten, and what rounds into the next decade
        const double power = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, inf)})
            values.push_back(v);
    }
    for (int k = 1; k <= 1074; ++k) // exact ties: every one ends in 5
        for (const double m : {1.0, 3.0, 5.0, 7.0, 12345.0})
            values.push_back(std::ldexp(m, -k));
    EXPECT_EQ(firstDifferenceAtEveryWidth(values), "");
}

TEST(PrintIdentity, EveryWidthWritesWhatPrintfWritesBesideItsMidpoints)
{
    std::mt19937_64 random(17);
    for (int digits = 1; digits <= MAX_DIGITS; ++digits)
        EXPECT_EQ(firstDifferenceAtEveryWidth(besideMidpoints(digits, random)), "") << digits;
}

TEST(PrintIdentity, EveryWidthWritesWhatPrintfWritesForRandomBitPatterns)
{
    std::mt19937_64 random(23);
    std::vector<double> values(20000);
    for (double& value : values)
        value = std::bit_cast<double>(random());
    EXPECT_EQ(firstDifferenceAtEveryWidth(values), "");
    int fast = 0; // the fast path must be the usual one, not the exact conversion behind it
    char written[MAX_LONG_NUMBER_TEXT];
    for (const double value : values)
        fast += detail::writeDigitsFast(written, value, MAX_DIGITS).has_value();
    EXPECT_GT(fast, 19000);
}

// Each form of writing a list against writeNumber value by value, on lists of every length
// around the lanes' groups, where the values the fast path refuses (zeros, subnormals, the
// largest, infinities, nans, values too near a midpoint) stand in every position of a group,
// between values it takes that need either scaling, a carry into the next decade or a sign. A
// form the processor lacks is reported as skipped, by name.
class NumberListIdentity : public testing::TestWithParam<NumberListForm> {};

std::string writtenOneByOne(const std::vector<double>& values, std::size_t from, std::size_t count)
{
    std::string text;
    char written[MAX_NUMBER_TEXT];
    for (std::size_t i = from; i < from + count; ++i)
        text.append(written, writeNumber(written, values[i])).append(", ");
    return text;
}

TEST_P(NumberListIdentity, SameBytesAsWritingEachNumber)
{
    const std::vector<NumberListForm> forms = availableNumberListForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the form's instructions: it was not compared";
    const std::vector<double> refused = {0.0,   -0.0, 5e-324, -2.2250738585072014e-308,
                                         1e300, -inf, inf,    nan,
                                         -nan,  0.5,  2.5,    12345665.0};
    const std::vector<double> taken = {
        0.25,        -0.3,  307.91935663938960, 9.9999996, -1.5e-10, 4.2e17, 9.99999951e-3,
        123456789.0, 1e-16, 9.99999e28,         -7.0,      0.1};
    std::mt19937_64 random(29);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const std::uint64_t pick = random();
        values.push_back(pick % 5 == 0 ? refused[pick / 5 % refused.size()]
                         : pick % 5 == 1
                             ? std::bit_cast<double>(random())
                             : taken[pick / 5 % taken.size()] * (1 + (pick % 7) * 1e-3));
    }
    for (std::size_t count = 0; count <= 19; ++count)
        for (std::size_t from = 0; from + count <= values.size(); from += 37 + count) {
            std::vector<char> text(count * (MAX_NUMBER_TEXT + 2) + 1);
            char* end = writeNumberList(text.data(), values.data() + from, static_cast<int>(count),
                                        GetParam());
            ASSERT_EQ(std::string(text.data(), end), writtenOneByOne(values, from, count))
                << count << " values from " << from;
        }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, NumberListIdentity,
                         testing::Values(NumberListForm::ONE_BY_ONE, NumberListForm::AVX2_LANES),
                         [](const auto& info) {
                             return info.param == NumberListForm::ONE_BY_ONE ? "OneByOne"
                                                                             : "AVX2lanes";
                         });

} // namespace

namespace {

// A large matrix's text formed by a team, a window of rows at a time: the bytes of printing it
// alone, at the sizes where the windows and their parts come out whole, or end partial, and
// just below the size from which a team is asked, with every width of digits the program has.
struct SharedPrintCase {
    int n;
    int digits;
};

class SharedPrinting : public testing::TestWithParam<SharedPrintCase> {};

TEST_P(SharedPrinting, SameBytesAsPrintingAlone)
{
    const auto [n, digits] = GetParam();
    std::mt19937_64 random(static_cast<std::uint64_t>(n * 100 + digits));
    const double specials[] = {0.0, -0.0, inf, -inf, nan, -nan, 5e-324, 0.5, 2.5};
    Matrix matrix;
    createMatrixRows(matrix, n, n + 1);
    for (Row& row : matrix.data)
        for (double& value : row) {
            const std::uint64_t pick = random();
            value = pick % 9 == 0   ? specials[pick / 9 % std::size(specials)]
                    : pick % 9 == 1 ? std::bit_cast<double>(random())
                                    : std::uniform_real_distribution<double>(-1e3, 1e3)(random);
        }
    const OutputCapture alone;
    printMatrix(matrix, alone.stream(), digits);
    Engine threads(3);
    const OutputCapture shared;
    printMatrix(matrix, shared.stream(), digits, threads);
    ASSERT_EQ(shared.text(), alone.text());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharedPrinting,
                         testing::Values(SharedPrintCase{255, 7}, SharedPrintCase{256, 7},
                                         SharedPrintCase{259, 7}, SharedPrintCase{501, 7},
                                         SharedPrintCase{501, 17}, SharedPrintCase{300, 1},
                                         SharedPrintCase{290, 12}),
                         [](const auto& info) {
                             return "n" + std::to_string(info.param.n) + "_digits" +
                                    std::to_string(info.param.digits);
                         });

} // namespace

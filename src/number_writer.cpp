#include "number_writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int MAX_SCALE = 22;

// 10^p for 0 <= p <= 22: all exact in a double.
constexpr auto POWERS_OF_TEN = [] {
    std::array<double, MAX_SCALE + 1> powers{};
    double power = 1;
    for (double& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// magnitude × 10^p with a single rounding; |p| <= MAX_SCALE.
double scaleByPowerOfTen(double magnitude, int p)
{
    return p >= 0 ? magnitude * POWERS_OF_TEN[p] : magnitude / POWERS_OF_TEN[-p];
}

// Two-digit numbers (below 100) in the 16-bit lanes of a word, as their digits' characters,
// tens first: each lane's tens are (v × 103) >> 10, exact below 100, and no lane's product
// reaches the next one.
std::uint64_t digitPairs(std::uint64_t lanes)
{
    const std::uint64_t tens = (lanes * 103 >> 10) & 0x000f'000f'000f'000fu;
    const std::uint64_t ones = lanes - tens * 10;
    return (tens | ones << 8) + 0x3030'3030'3030'3030u;
}

// "d.dddddde±XX" from seven digits (1000000 to 9999999) and a decimal exponent below 100 in
// magnitude, in two stores: the text is put together in registers, in memory's order.
char* writeDigitsAndExponent(char* out, unsigned digits, int exponent)
{
    const unsigned rest = digits % 1'000'000;
    const std::uint64_t restPairs = digitPairs(
        rest / 10'000 | std::uint64_t{rest / 100 % 100} << 16 | std::uint64_t{rest % 100} << 32);
    const std::uint64_t mantissa =
        ('0' + digits / 1'000'000) | std::uint64_t{'.'} << 8 | restPairs << 16;
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    const auto exponentText = static_cast<std::uint32_t>('e' | (exponent < 0 ? '-' : '+') << 8 |
                                                         digitPairs(magnitude) << 16);
    static_assert(std::endian::native == std::endian::little, "the words are laid out for it");
    std::memcpy(out, &mantissa, 8);
    std::memcpy(out + 8, &exponentText, 4);
    return out + 12;
}

} // namespace

// The magnitude's decimal exponent is floor(log10(2) × binary exponent) or one more. It is
// scaled by the power of ten for the first, and the result divided by 10 where it is the
// second: at most two roundings, so the scaled value in [1e6, 1e7) is off by less than 2.4e-9
// and rounds to the same seven digits as the exact one unless it lies within 1e-8 of a half;
// those (exact ties among them) are refused. Zeros, subnormals, infinities and nans have
// binary exponents far outside the range and are refused by the range check.
char* writeCommonNumber(char* out, double value)
{
    const double magnitude = std::fabs(value);
    const int binaryExponent =
        static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;
    const int estimate = (binaryExponent * 78913) >> 18; // floor(log10(2) * binaryExponent)
    if (6 - estimate - 1 < -MAX_SCALE || 6 - estimate > MAX_SCALE)
        return nullptr;
    const double first = scaleByPowerOfTen(magnitude, 6 - estimate);
    const bool above = first >= 1e7; // the exponent is one more: a tenth of it is in range
    int exponent = estimate + above;
    const double scaled = above ? first / 10 : first;
    auto digits = static_cast<unsigned>(scaled);
    const double fraction = scaled - digits; // exact: scaled is below 2^24
    if (scaled < 1e6 || scaled >= 1e7 || std::fabs(fraction - 0.5) < 1e-8)
        return nullptr;
    digits += fraction > 0.5;
    if (digits == 10'000'000) { // rounded up into the next decade
        digits = 1'000'000;
        ++exponent;
    }
    *out = '-';
    out += value < 0;
    return writeDigitsAndExponent(out, digits, exponent);
}

char* writeNumber(char* out, double value)
{
    if (char* written = writeCommonNumber(out, value))
        return written;
    return std::to_chars(out, out + MAX_NUMBER_TEXT, value, std::chars_format::scientific, 6).ptr;
}

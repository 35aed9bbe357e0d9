#include "number_writer.h"

#include "byte_order.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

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

// Added to a value below 2^52, it leaves the nearest integer in the sum's low bits.
constexpr double INTEGER_SHIFT = 0x1p52;
constexpr std::uint64_t LOW_BITS = (std::uint64_t{1} << 52) - 1;

// magnitude × 10^p with a single rounding; |p| <= MAX_SCALE.
double scaleByPowerOfTen(double magnitude, int p)
{
    return p >= 0 ? magnitude * POWERS_OF_TEN[p] : magnitude / POWERS_OF_TEN[-p];
}

// The text of every two-digit number, the tens in the lower byte.
constexpr auto DIGIT_PAIR_TEXT = [] {
    std::array<std::uint16_t, 100> pairs{};
    for (unsigned i = 0; i < 100; ++i)
        pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    return pairs;
}();

// The decimal exponents of the fast path, with one more for a value that rounds up into the
// next decade.
constexpr int LOWEST_EXPONENT = -16;
constexpr int HIGHEST_EXPONENT = 29;

// "e-16" to "e+29", the 'e' in the lowest byte.
constexpr auto EXPONENT_TEXT = [] {
    std::array<std::uint32_t, HIGHEST_EXPONENT - LOWEST_EXPONENT + 1> texts{};
    for (int exponent = LOWEST_EXPONENT; exponent <= HIGHEST_EXPONENT; ++exponent) {
        const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
        texts[exponent - LOWEST_EXPONENT] =
            'e' | (exponent < 0 ? '-' : '+') << 8 | std::uint32_t{DIGIT_PAIR_TEXT[magnitude]} << 16;
    }
    return texts;
}();

// digits / 10^6 in 52-bit fixed point, rounded up, gives the leading digit; each pair after
// it is the integer part of the fraction times 100. That stays exact for every seven-digit
// number: the excess of the rounding, below 2.3e-9 of the leading digit, grows a hundredfold
// with each pair and stays below what any pair's fraction leaves to the next integer.
constexpr int FRACTION_BITS = 52;
constexpr std::uint64_t FRACTION_MASK = (std::uint64_t{1} << FRACTION_BITS) - 1;
constexpr std::uint64_t ONE_MILLIONTH = (std::uint64_t{1} << FRACTION_BITS) / 1'000'000 + 1;

// "d.dddddde±XX" from seven digits (1000000 to 9999999) and a decimal exponent of the fast
// path, in two stores: the text is put together in a register, its first character lowest.
char* writeDigitsAndExponent(char* out, unsigned digits, int exponent)
{
    std::uint64_t fixed = digits * ONE_MILLIONTH;
    std::uint64_t text = ('0' + (fixed >> FRACTION_BITS)) | std::uint64_t{'.'} << 8;
    for (int pair = 0; pair < 3; ++pair) {
        fixed = (fixed & FRACTION_MASK) * 100;
        text |= std::uint64_t{DIGIT_PAIR_TEXT[fixed >> FRACTION_BITS]} << (16 + 16 * pair);
    }
    storeInTextOrder(out, text);
    storeInTextOrder(out + 8, EXPONENT_TEXT[exponent - LOWEST_EXPONENT]);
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
    // scaled + 2^52 holds the nearest integer in its low bits, and its distance from scaled
    // (exact, at most a half) tells how near a half the value lies.
    const double shifted = scaled + INTEGER_SHIFT;
    const double distance = scaled - (shifted - INTEGER_SHIFT);
    if (scaled < 1e6 || scaled >= 1e7 || std::fabs(distance) > 0.5 - 1e-8)
        return nullptr;
    auto digits = static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted) & LOW_BITS);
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

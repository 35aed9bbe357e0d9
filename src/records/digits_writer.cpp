#include "records/digits_writer.h"

#include "records/digit_pairs.h"
#include "records/number_writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fast_float/fast_float.h>
#include <optional>

namespace itersolve {

namespace {

constexpr auto POWERS_OF_TEN = [] {
    std::array<std::uint64_t, MAX_DIGITS + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// A positive value times a power of ten: its integer part, and the first 64 bits of its fraction
// (2^63 is a half).
struct Scaled {
    std::uint64_t integer;
    std::uint64_t fraction;
};

// The 64 bits of a 256-bit number (its words lowest first) from bit `from` on.
std::uint64_t bitsFrom(const std::uint64_t (&words)[4], int from)
{
    const int word = from / 64;
    const int offset = from % 64;
    const std::uint64_t high = word + 1 < 4 ? words[word + 1] : 0;
    return offset == 0 ? words[word] : words[word] >> offset | high << (64 - offset);
}

// m × 2^q × 10^p. 5^p is the reader's table entry c × 2^e (c of 128 bits, its first one set,
// within 1 of the exact value), so the product m × c × 2^(q + p + e) is within m × 2^(q + p + e)
// of the exact one: below 2^-72 of its integer part's unit. None where the table ends or the
// product's integer part would not fit.
std::optional<Scaled> scaled(std::uint64_t m, int q, int p)
{
    if (p < fast_float::powers::smallest_power_of_five ||
        p > fast_float::powers::largest_power_of_five)
        return std::nullopt;
    const std::size_t index =
        2 * static_cast<std::size_t>(p - fast_float::powers::smallest_power_of_five);
    const std::uint64_t high = fast_float::powers::power_of_five_128[index];
    const std::uint64_t low = fast_float::powers::power_of_five_128[index + 1];
    // floor(log2 5^p), as floor(p × 1217359 / 2^19) gives it for |p| well beyond the table.
    const int log2Power = p >= 0 ? (p * 1217359) >> 19 : -((-p * 1217359) >> 19) - 1;
    const int shift = -(q + p + log2Power - 127);
    if (shift < 64 || shift > 191)
        return std::nullopt;
    const fast_float::value128 byLow = fast_float::full_multiplication(m, low);
    const fast_float::value128 byHigh = fast_float::full_multiplication(m, high);
    const std::uint64_t middle = byLow.high + byHigh.low;
    const std::uint64_t words[4] = {byLow.low, middle, byHigh.high + (middle < byLow.high), 0};
    if (bitsFrom(words, shift + 64) != 0)
        return std::nullopt; // an integer part beyond 64 bits: beyond any count of digits
    return Scaled{bitsFrom(words, shift), bitsFrom(words, shift - 64)};
}

// Eight digits of `value` (below 10^8) at `out`, in four pairs from three 32-bit divisions.
void writeEightDigits(char* out, std::uint32_t value)
{
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    const std::size_t pairs[] = {high / 100, high % 100, low / 100, low % 100};
    for (std::size_t i = 0; i < 4; ++i)
        std::memcpy(out + 2 * i, DIGIT_PAIRS.data() + 2 * pairs[i], 2);
}

// "d.ddd...e±XX" from `digits` digits (10^(digits-1) to 10^digits - 1) and a decimal exponent,
// the digits after the point written in place from the last: two a division, or all 16 of the
// longest text in two runs of eight.
char* writeDigits(char* out, std::uint64_t value, int digits, int exponent)
{
    char* last = out + digits; // the last digit, after the first one and the point
    int after = digits - 1;
    if (after == 16) {
        constexpr std::uint64_t EIGHT = 100'000'000;
        const std::uint64_t rest = value % (EIGHT * EIGHT);
        writeEightDigits(out + 2, static_cast<std::uint32_t>(rest / EIGHT));
        writeEightDigits(out + 10, static_cast<std::uint32_t>(rest % EIGHT));
        value /= EIGHT * EIGHT;
        after = 0;
    }
    for (; after >= 2; after -= 2, last -= 2, value /= 100) {
        const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
        last[-1] = DIGIT_PAIRS[pair];
        last[0] = DIGIT_PAIRS[pair + 1];
    }
    if (after == 1) {
        last[0] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out[0] = static_cast<char>('0' + value);
    out[1] = '.';
    out += digits > 1 ? digits + 1 : 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100)
        *out++ = static_cast<char>('0' + magnitude / 100);
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    *out++ = DIGIT_PAIRS[pair];
    *out++ = DIGIT_PAIRS[pair + 1];
    return out;
}

} // namespace

// The decimal exponent is floor(log10(2) × binary exponent) or one more: scaled for the first,
// and again for the second where the first gives one digit too many. The scaled value is off by
// less than 2^-72, so it rounds to the exact value's digits unless its fraction lies within
// 2^-52 of a half; those (exact ties among them) are refused.
namespace detail {

std::optional<char*> writeDigitsFast(char* out, double value, int digits)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int exponentField = static_cast<int>(bits >> 52 & 0x7ff);
    if (exponentField == 0 || exponentField == 0x7ff || digits < 1 || digits > MAX_DIGITS)
        return std::nullopt; // zeros, subnormals, infinities, nans
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int q = exponentField - 1075;
    int exponent = ((exponentField - 1023) * 78913) >> 18;
    std::optional<Scaled> scaledValue = scaled(m, q, digits - 1 - exponent);
    if (scaledValue && scaledValue->integer >= POWERS_OF_TEN[digits]) {
        ++exponent;
        scaledValue = scaled(m, q, digits - 1 - exponent);
    }
    if (!scaledValue || scaledValue->integer >= POWERS_OF_TEN[digits])
        return std::nullopt;
    constexpr std::uint64_t HALF = std::uint64_t{1} << 63;
    constexpr std::uint64_t TOO_NEAR = std::uint64_t{1} << 12;
    const std::uint64_t fraction = scaledValue->fraction;
    if ((fraction > HALF ? fraction - HALF : HALF - fraction) < TOO_NEAR)
        return std::nullopt;
    std::uint64_t rounded = scaledValue->integer + (fraction > HALF);
    if (rounded == POWERS_OF_TEN[digits]) { // rounded up into the next decade
        rounded = POWERS_OF_TEN[digits - 1];
        ++exponent;
    }
    if (rounded < POWERS_OF_TEN[digits - 1])
        return std::nullopt;
    *out = '-';
    out += value < 0;
    return writeDigits(out, rounded, digits, exponent);
}

} // namespace detail

char* writeNumberWithDigits(char* out, double value, int digits)
{
    if (digits == DEFAULT_DIGITS)
        return writeNumber(out, value);
    if (const std::optional<char*> written = detail::writeDigitsFast(out, value, digits))
        return *written;
    return std::to_chars(out, out + MAX_LONG_NUMBER_TEXT, value, std::chars_format::scientific,
                         digits - 1)
        .ptr;
}

} // namespace itersolve

#include "records/number_writer.h"

#include "platform/byte_order.h"
#include "platform/processor_features.h"
#include "records/digit_pairs.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace itersolve {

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
            'e' | (exponent < 0 ? '-' : '+') << 8 | std::uint32_t{pairText(magnitude)} << 16;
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
        text |= std::uint64_t{pairText(fixed >> FRACTION_BITS)} << (16 + 16 * pair);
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
namespace detail {

std::optional<char*> writeCommonNumber(char* out, double value)
{
    const double magnitude = std::fabs(value);
    const int binaryExponent =
        static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;
    const int estimate = (binaryExponent * 78913) >> 18; // floor(log10(2) * binaryExponent)
    if (6 - estimate - 1 < -MAX_SCALE || 6 - estimate > MAX_SCALE)
        return std::nullopt;
    const double first = scaleByPowerOfTen(magnitude, 6 - estimate);
    const bool above = first >= 1e7; // the exponent is one more: a tenth of it is in range
    int exponent = estimate + above;
    const double scaled = above ? first / 10 : first;
    // scaled + 2^52 holds the nearest integer in its low bits, and its distance from scaled
    // (exact, at most a half) tells how near a half the value lies.
    const double shifted = scaled + INTEGER_SHIFT;
    const double distance = scaled - (shifted - INTEGER_SHIFT);
    if (scaled < 1e6 || scaled >= 1e7 || std::fabs(distance) > 0.5 - 1e-8)
        return std::nullopt;
    auto digits = static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted) & LOW_BITS);
    if (digits == 10'000'000) { // rounded up into the next decade
        digits = 1'000'000;
        ++exponent;
    }
    *out = '-';
    out += value < 0;
    return writeDigitsAndExponent(out, digits, exponent);
}

} // namespace detail

char* writeNumber(char* out, double value)
{
    if (const std::optional<char*> written = detail::writeCommonNumber(out, value))
        return *written;
    return std::to_chars(out, out + MAX_NUMBER_TEXT, value, std::chars_format::scientific, 6).ptr;
}

namespace {

char* writeListOneByOne(char* out, const double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        out = writeNumber(out, values[i]);
        *out++ = ',';
        *out++ = ' ';
    }
    return out;
}

#if defined(__x86_64__)

constexpr int LANES = 4;

// Four values' texts as the fast path makes them, for the lanes it takes.
struct LaneTexts {
    alignas(32) std::uint64_t digits[LANES];   // "d.dddddd", the first character lowest
    alignas(16) std::uint32_t exponent[LANES]; // "e±XX"
    alignas(32) std::int64_t taken[LANES];     // all ones where the fast path takes the value
    alignas(32) std::int64_t negative[LANES];  // all ones where it is below zero
};

// Where `condition` holds, `other`, else `value`: 64-bit lanes.
__attribute__((target("avx2"))) __m256i chosen(__m256i value, __m256i other, __m256i condition)
{
    return _mm256_blendv_epi8(value, other, condition);
}

// x × 100 for x below 2^52, in shifts and sums.
__attribute__((target("avx2"))) __m256i timesHundred(__m256i x)
{
    return _mm256_add_epi64(_mm256_add_epi64(_mm256_slli_epi64(x, 6), _mm256_slli_epi64(x, 5)),
                            _mm256_slli_epi64(x, 2));
}

// The text of a number from 0 to 99, the tens in the lower byte, as pairText gives it:
// the tens are pair × 205 / 2^11, exact below 1029.
__attribute__((target("avx2"))) __m256i pairText(__m256i pair)
{
    const __m256i tens = _mm256_srli_epi64(_mm256_mul_epu32(pair, _mm256_set1_epi64x(205)), 11);
    const __m256i tensTimesTen =
        _mm256_add_epi64(_mm256_slli_epi64(tens, 3), _mm256_slli_epi64(tens, 1));
    const __m256i ones = _mm256_sub_epi64(pair, tensTimesTen);
    const __m256i zeroDigit = _mm256_set1_epi64x('0');
    return _mm256_or_si256(_mm256_add_epi64(tens, zeroDigit),
                           _mm256_slli_epi64(_mm256_add_epi64(ones, zeroDigit), 8));
}

// The lanes' powers of ten 10^p, or 1 where p is below 0 or above the table (a lane whose p is
// out of the fast path's range is refused whatever it is multiplied with).
__attribute__((target("avx2"))) __m256d powersOfTen(__m256i p)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inTable =
        _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi64(zero, p),
                                            _mm256_cmpgt_epi64(p, _mm256_set1_epi64x(MAX_SCALE))),
                            _mm256_set1_epi64x(-1));
    return _mm256_mask_i64gather_pd(_mm256_set1_pd(1), POWERS_OF_TEN.data(), p,
                                    _mm256_castsi256_pd(inTable), 8);
}

// writeCommonNumber's steps in four lanes, each operation the same as there (a product or a
// quotient with 1 is the value itself, and is left out where every lane has it), so that a lane
// ends in the same digits and exponent, or is refused where that function refuses its value.
__attribute__((target("avx2"))) void fastPathInLanes(const double* values, LaneTexts& texts)
{
    const __m256d value = _mm256_loadu_pd(values);
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
    const __m256i binaryExponent = _mm256_sub_epi64(
        _mm256_srli_epi64(_mm256_castpd_si256(magnitude), 52), _mm256_set1_epi64x(1023));
    // floor(binaryExponent × 78913 / 2^18), the factor kept unsigned by an offset of 2^18 that
    // adds exactly 78913 to the quotient
    const __m256i estimate = _mm256_sub_epi64(
        _mm256_srli_epi64(
            _mm256_mul_epu32(_mm256_add_epi64(binaryExponent, _mm256_set1_epi64x(1 << 18)),
                             _mm256_set1_epi64x(78913)),
            18),
        _mm256_set1_epi64x(78913));
    const __m256i scale = _mm256_sub_epi64(_mm256_set1_epi64x(6), estimate);
    const __m256i outOfRange =
        _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(1 - MAX_SCALE), scale),
                        _mm256_cmpgt_epi64(scale, _mm256_set1_epi64x(MAX_SCALE)));
    // magnitude × 10^p where p >= 0, magnitude / 10^-p where p < 0
    __m256d first = _mm256_mul_pd(magnitude, powersOfTen(scale));
    const __m256i down = _mm256_sub_epi64(_mm256_setzero_si256(), scale);
    if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(down, _mm256_setzero_si256()))) !=
        0)
        first = _mm256_div_pd(first, powersOfTen(down));
    const __m256d above = _mm256_cmp_pd(first, _mm256_set1_pd(1e7), _CMP_GE_OQ);
    __m256i exponent = _mm256_sub_epi64(estimate, _mm256_castpd_si256(above));
    const __m256d scaled =
        _mm256_movemask_pd(above) == 0
            ? first
            : _mm256_blendv_pd(first, _mm256_div_pd(first, _mm256_set1_pd(10)), above);
    const __m256d shift = _mm256_set1_pd(INTEGER_SHIFT);
    const __m256d shifted = _mm256_add_pd(scaled, shift);
    const __m256d distance = _mm256_sub_pd(scaled, _mm256_sub_pd(shifted, shift));
    const __m256d refused =
        _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(scaled, _mm256_set1_pd(1e6), _CMP_LT_OQ),
                                  _mm256_cmp_pd(scaled, _mm256_set1_pd(1e7), _CMP_GE_OQ)),
                     _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), distance),
                                   _mm256_set1_pd(0.5 - 1e-8), _CMP_GT_OQ));
    const __m256i taken = _mm256_andnot_si256(
        _mm256_or_si256(outOfRange, _mm256_castpd_si256(refused)), _mm256_set1_epi64x(-1));
    __m256i digits = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(LOW_BITS));
    const __m256i carried = _mm256_cmpeq_epi64(digits, _mm256_set1_epi64x(10'000'000));
    digits = chosen(digits, _mm256_set1_epi64x(1'000'000), carried);
    exponent = _mm256_sub_epi64(exponent, carried);

    const __m256i fraction = _mm256_set1_epi64x(FRACTION_MASK);
    __m256i fixed = _mm256_add_epi64(
        _mm256_mul_epu32(digits, _mm256_set1_epi64x(ONE_MILLIONTH & 0xffff'ffffu)),
        _mm256_slli_epi64(_mm256_mul_epu32(digits, _mm256_set1_epi64x(ONE_MILLIONTH >> 32)), 32));
    __m256i text = _mm256_or_si256(
        _mm256_add_epi64(_mm256_srli_epi64(fixed, FRACTION_BITS), _mm256_set1_epi64x('0')),
        _mm256_set1_epi64x(std::int64_t{'.'} << 8));
    for (int pair = 0; pair < 3; ++pair) {
        fixed = timesHundred(_mm256_and_si256(fixed, fraction));
        text = _mm256_or_si256(
            text,
            _mm256_slli_epi64(pairText(_mm256_srli_epi64(fixed, FRACTION_BITS)), 16 + 16 * pair));
    }
    const __m128i exponentText = _mm256_mask_i64gather_epi32(
        _mm_setzero_si128(), reinterpret_cast<const int*>(EXPONENT_TEXT.data()),
        _mm256_sub_epi64(exponent, _mm256_set1_epi64x(LOWEST_EXPONENT)),
        _mm256_castsi256_si128(
            _mm256_permutevar8x32_epi32(taken, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))),
        4);
    _mm256_store_si256(reinterpret_cast<__m256i*>(texts.digits), text);
    _mm_store_si128(reinterpret_cast<__m128i*>(texts.exponent), exponentText);
    _mm256_store_si256(reinterpret_cast<__m256i*>(texts.taken), taken);
    _mm256_store_si256(reinterpret_cast<__m256i*>(texts.negative),
                       _mm256_castpd_si256(_mm256_cmp_pd(value, _mm256_setzero_pd(), _CMP_LT_OQ)));
}

char* writeListInLanes(char* out, const double* values, int count)
{
    int i = 0;
    for (; i + LANES <= count; i += LANES) {
        LaneTexts texts;
        fastPathInLanes(values + i, texts);
        for (int lane = 0; lane < LANES; ++lane) {
            if (texts.taken[lane] != 0) {
                *out = '-';
                out += texts.negative[lane] != 0;
                storeInTextOrder(out, texts.digits[lane]);
                storeInTextOrder(out + 8, texts.exponent[lane]);
                out += 12;
            } else {
                out = writeNumber(out, values[i + lane]);
            }
            *out++ = ',';
            *out++ = ' ';
        }
    }
    return writeListOneByOne(out, values + i, count - i);
}

#endif

} // namespace

std::vector<NumberListForm> availableNumberListForms()
{
    std::vector<NumberListForm> forms{NumberListForm::ONE_BY_ONE};
    if (processorHas(ProcessorFeature::AVX2))
        forms.push_back(NumberListForm::AVX2_LANES);
    return forms;
}

NumberListForm bestNumberListForm() { return availableNumberListForms().back(); }

char* writeNumberList(char* out, const double* values, int count,
                      [[maybe_unused]] NumberListForm form)
{
#if defined(__x86_64__)
    if (form == NumberListForm::AVX2_LANES)
        return writeListInLanes(out, values, count);
#endif
    return writeListOneByOne(out, values, count);
}

} // namespace itersolve

// Writing numbers with any count of significant digits, 1 to 17, exactly as the C library's
// "%.{digits-1}e" conversion writes them: rounded to nearest with ties to even from the value's
// exact binary value, a two- or three-digit exponent, and "inf", "-inf", "nan" and "-nan".
#pragma once

#include <optional>

namespace itersolve {

// The longest text of one value: "-1.2345678901234567e-308".
inline constexpr int MAX_LONG_NUMBER_TEXT = 24;

// Writes the text of `value` with `digits` significant digits at `out`, which has room for
// MAX_LONG_NUMBER_TEXT characters, and answers the end of what was written.
char* writeNumberWithDigits(char* out, double value, int digits);

// The fast path alone: the text of a normal value, from its digits worked out in 192-bit integer
// arithmetic with the 128-bit powers of five of the reader's conversion. Answers nothing, having
// written nothing of use, for zeros, subnormals, infinities and nans, and for a value too near a
// rounding midpoint to be decided this way; writeNumberWithDigits then takes the exact
// conversion. On its own for the tests.
namespace detail {
std::optional<char*> writeDigitsFast(char* out, double value, int digits);
} // namespace detail

} // namespace itersolve

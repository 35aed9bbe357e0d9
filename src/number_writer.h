// Writing numbers exactly as the C library's "%le" conversion writes them: six digits after
// the point, rounded to nearest with ties to even from the value's exact decimal expansion, a
// two- or three-digit exponent, and "inf", "-inf", "nan" and "-nan".
#pragma once

// Significant digits of a written number: "%le" has seven; 17 give back every double exactly.
inline constexpr int DEFAULT_DIGITS = 7;
inline constexpr int MAX_DIGITS = 17;

// The longest text of one value: "-1.234567e-308".
inline constexpr int MAX_NUMBER_TEXT = 14;

// Writes the "%le" text of `value` at `out`, which has room for MAX_NUMBER_TEXT characters,
// and answers the end of what was written.
char* writeNumber(char* out, double value);

// The fast path alone: the text of a value whose decimal exponent lies in [-16, 28], written
// straight from its seven leading digits. Answers nullptr, having written nothing of use, for
// every other value and for a value too near a rounding midpoint to be decided this way;
// writeNumber then takes the exact conversion.
char* writeCommonNumber(char* out, double value);

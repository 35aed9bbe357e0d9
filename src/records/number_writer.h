// Writing numbers exactly as the C library's "%le" conversion writes them: six digits after
// the point, rounded to nearest with ties to even from the value's exact decimal expansion, a
// two- or three-digit exponent, and "inf", "-inf", "nan" and "-nan".
#pragma once

#include <optional>
#include <vector>

namespace itersolve {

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
// writeNumber then takes the exact conversion. On its own for the tests.
namespace detail {
std::optional<char*> writeCommonNumber(char* out, double value);
} // namespace detail

// How a list of numbers is written: one after the other, or four at a time in vector lanes,
// which take the fast path's steps with the same operations and leave a value the fast path
// refuses to writeNumber. Both write the same bytes; which one runs is chosen from what the
// processor has.
enum class NumberListForm {
    ONE_BY_ONE, // every processor
    AVX2_LANES, // four values at a time
};

// The forms this processor can run, ONE_BY_ONE first and the fastest last.
std::vector<NumberListForm> availableNumberListForms();
NumberListForm bestNumberListForm();

// Writes each of the `count` values as writeNumber does, each followed by ", ", at `out`, which
// has room for count × (MAX_NUMBER_TEXT + 2) characters; answers the end of what was written.
char* writeNumberList(char* out, const double* values, int count,
                      NumberListForm form = bestNumberListForm());

} // namespace itersolve

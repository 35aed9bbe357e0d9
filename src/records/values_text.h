// The text of a list of values as the program prints it: each in the "%le, " form, or with
// `digits` significant digits in the same exponent form, then a line feed.
#pragma once

#include "records/number_writer.h"

#include <cstddef>

namespace itersolve {

// The most characters the text of `count` values can take, its line feed included.
std::size_t longestValuesText(int count, int digits);

// Writes the text at `out`, which has room for longestValuesText(count, digits) characters, and
// answers the end of what was written. The usual seven digits take the fast writer of their
// own, in `form`.
char* writeValuesText(char* out, const double* values, int count, int digits, NumberListForm form);

} // namespace itersolve

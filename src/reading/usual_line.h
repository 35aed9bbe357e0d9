// The usual run of a line of a plain system file, read straight from text in memory: numbers in
// their common shape, each followed by one white space character and the next number, or by
// the line feed that ends the line.
#pragma once

#include "reading/number_reader.h"

#include <span>

namespace itersolve {

// Reads such numbers into matrixLine from `col` on, advancing both; answers true when the
// line's feed ended them, the cursor then standing after it. Otherwise it stops before the
// first number that comes in any other way (or would not fit), which the general steps of
// the reader then read, exactly as they would have read all of these.
bool readUsualValues(TextCursor& cursor, std::span<double> matrixLine, int& col);

} // namespace itersolve

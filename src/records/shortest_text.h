// Numbers for other programs: the shortest text that reads back as the same double, as the
// reports write them.
#pragma once

#include <optional>
#include <string>

namespace itersolve {

// Appends the shortest text that reads back as `value`; inf, -inf and nan for the others.
void appendShortest(std::string& text, double value);

// The same as a JSON value: a value that is not finite as the string "inf", "-inf" or "nan", so
// that the text stays strict JSON; a missing one as null.
void appendJsonNumber(std::string& text, double value);
void appendJsonNumber(std::string& text, const std::optional<double>& value);

} // namespace itersolve

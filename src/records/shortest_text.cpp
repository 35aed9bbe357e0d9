/*
 * Formats doubles with std::to_chars and builds the JSON forms on top: the optional overload
 * passes a present value to the plain one, which puts quotes around appendShortest's words.
 */
#include "records/shortest_text.h"

#include <charconv>
#include <cmath>

namespace itersolve {

void appendShortest(std::string& text, double value)
{
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += value < 0 ? "-inf" : "inf";
    } else {
        // The longest output, such as -2.2250738585072014e-308, takes 24 characters, so the
        // conversion always fits.
        char digits[32];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
}

void appendJsonNumber(std::string& text, double value)
{
    const bool quoted = !std::isfinite(value);
    if (quoted)
        text += '"';
    appendShortest(text, value);
    if (quoted)
        text += '"';
}

void appendJsonNumber(std::string& text, const std::optional<double>& value)
{
    if (value)
        appendJsonNumber(text, *value);
    else
        text += "null";
}

} // namespace itersolve

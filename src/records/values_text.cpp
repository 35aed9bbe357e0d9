/*
 * Bounds and writes one line of values; a buffer sized by longestValuesText fits writeValuesText
 * for the same count and digits.
 */
#include "records/values_text.h"

#include "records/digits_writer.h"

namespace itersolve {

std::size_t longestValuesText(int count, int digits)
{
    // Three values of seven digits need 3 × 16 + 1 = 49 characters.
    const int longest =
        (digits == DEFAULT_DIGITS ? MAX_NUMBER_TEXT : MAX_LONG_NUMBER_TEXT) + 2; // and ", "
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(longest) + 1;
}

char* writeValuesText(char* out, const double* values, int count, int digits, NumberListForm form)
{
    if (digits == DEFAULT_DIGITS) {
        out = writeNumberList(out, values, count, form);
    } else {
        // Unlike writeNumberList, writeNumberWithDigits leaves the separator to this loop.
        for (int i = 0; i < count; ++i) {
            out = writeNumberWithDigits(out, values[i], digits);
            *out++ = ',';
            *out++ = ' ';
        }
    }
    *out++ = '\n';
    return out;
}

} // namespace itersolve

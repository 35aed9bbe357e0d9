/*
 * Formats a vector in memory as text, two header lines and then a line for each value; an empty
 * vector leaves the headers alone.
 */
#include "run/result_file.h"

#include "records/digits_writer.h"
#include "records/number_writer.h"

namespace itersolve {

std::string resultFileText(const Vector& result)
{
    std::string text =
        "%%MatrixMarket matrix array real general\n" + std::to_string(result.n()) + " 1\n";
    char number[MAX_LONG_NUMBER_TEXT + 1];
    for (const double value : result.data) {
        text.append(number, writeNumberWithDigits(number, value, MAX_DIGITS));
        text += '\n';
    }
    return text;
}

} // namespace itersolve

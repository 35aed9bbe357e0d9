/*
 * Stores a value and advances col only after checking what follows the number, so a number that is
 * given back leaves no trace.
 */
#include "reading/usual_line.h"

#include "reading/number_scan.h"

namespace itersolve {

bool readUsualValues(TextCursor& cursor, std::span<double> matrixLine, int& col)
{
    bool lineEnded = false;
    while (!lineEnded && col < static_cast<int>(matrixLine.size())) {
        const char* const start = cursor.pos;
        double value = 0;
        if (!readCommonNumber(cursor, value))
            break;
        const char* const next = cursor.pos + 1; // the number ends at white space within the text
        lineEnded = *cursor.pos == '\n';
        // In "1  2" the second space makes the 1 unusual, so the cursor returns to its start.
        // Testing for the end first keeps *next within the text.
        if (!lineEnded && (next == cursor.end || isSpace(*next))) {
            cursor.pos = start;
            break;
        }
        matrixLine[col++] = value;
        cursor.pos = next;
    }
    return lineEnded;
}

} // namespace itersolve

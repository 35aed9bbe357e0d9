// Reading a number one character at a time, as the C library's "%lf" conversion takes it from a
// stream, for numbers of any length: what decides the value is kept (at most the first
// 800 significant digits, whether any later one is not zero, and the exponent, counted
// with saturation), the rest only counted, so memory stays bounded and time linear in the
// number's length.
#pragma once

#include <cstdint>
#include <string>

namespace itersolve {

// What reading a character answers at the end of the text, as EOF does for a stream.
inline constexpr int END_OF_TEXT = -1;

// White space as "%lf" skips it in the C locale: blank, \t, \n, \v, \f and \r.
constexpr bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// ASCII letters in lower case; any other character as it is.
constexpr int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

struct NumberScan {
    enum class Part { START, SIGN, ZERO, DIGITS, WORD };
    Part part = Part::START;
    bool negative = false;
    bool hexadecimal = false;
    bool gotDigit = false; // a digit of the mantissa (or the leading 0 of "0x")
    bool gotDot = false;
    bool gotExponent = false;
    bool exponentNegative = false;
    bool gotExponentDigit = false;
    int previous = 0;                      // the last character taken, in lower case
    std::size_t charsAfterX = 0;           // of a hexadecimal number, the characters after "0x"
    std::string kept;                      // the first significant digits of the mantissa
    bool droppedNonZero = false;           // a significant digit after them is not zero
    std::int64_t integerDigits = 0;        // significant digits before the point
    std::int64_t leadingFractionZeros = 0; // zeros after the point before the first significant one
    std::int64_t exponent = 0;             // the written exponent's magnitude, saturated
    std::string word;                      // "inf", "infinity" or "nan", as far as it matched
    // False where the caller converts the number's own text, which it holds: the digits are then
    // only scanned, not kept, and scannedValue cannot be asked.
    bool keepsDigits = true;
};

enum class ScanStep {
    TAKEN,   // the character belongs to the number
    REFUSED, // it does not, and stays unread; the number ends before it
    FAILED,  // it is taken, and what was taken is no number at all
};

// Offers the next character of the text (END_OF_TEXT, -1, at its end) to the number. Leading
// white space must already be skipped. After TAKEN the next one is offered; after REFUSED or
// FAILED the scan is over.
ScanStep scanNumberChar(NumberScan& scan, int c);

// Takes the run of digits at the start of [p, end) that the number takes as they come (digits of
// the mantissa or of the exponent, hexadecimal ones in a hexadecimal mantissa), at a fraction of
// the cost of offering them one by one; answers how many it took. The same as offering each.
std::size_t takeDigitRun(NumberScan& scan, const char* p, const char* end);

// Offers a source's characters to the number until it ends: answers true when it ended before a
// character that stays unread (REFUSED), false when what it took is no number at all (FAILED,
// the failing character taken). `Source` has peek(), the next character (END_OF_TEXT at its
// end), take(), which consumes it, and takeDigitRun(scan), which takes the run of digits that
// follows in bulk, as takeDigitRun below does. The one loop of every reader of numbers.
template <typename Source> bool scanFrom(Source& source, NumberScan& scan)
{
    while (true) {
        source.takeDigitRun(scan);
        const int c = source.peek();
        const ScanStep step = scanNumberChar(scan, c);
        if (step == ScanStep::REFUSED)
            return true;
        source.take();
        if (step == ScanStep::FAILED)
            return false;
    }
}

// After the scan ended with REFUSED: whether the characters taken are a number.
bool scannedNumber(const NumberScan& scan);

// After the scan ended with REFUSED: the value "%lf" gives the characters taken, or false when
// they are no number.
bool scannedValue(const NumberScan& scan, double& value);

} // namespace itersolve

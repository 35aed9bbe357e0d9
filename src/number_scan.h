// Reading a number one character at a time, as the C library's "%lf" conversion takes it from a
// stream, for numbers of any length: what decides the value is kept (at most the first
// KEPT_DIGITS significant digits, whether any later one is not zero, and the exponent, counted
// with saturation), the rest only counted, so memory stays bounded and time linear in the
// number's length.
#pragma once

#include <cstdint>
#include <string>

// The exact value of a decimal number is decided by its first 768 significant digits and by
// whether any digit after them is not zero; a hexadecimal one by far fewer.
inline constexpr int KEPT_DIGITS = 800;
inline constexpr int KEPT_HEX_DIGITS = 40;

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

// After the scan ended with REFUSED: the value "%lf" gives the characters taken, or false when
// they are no number.
bool scannedValue(const NumberScan& scan, double& value);

#include "reading/number_scan.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace itersolve {

// The exact value of a decimal number is decided by its first 768 significant digits and by
// whether any digit after them is not zero; a hexadecimal one by far fewer.
constexpr int KEPT_DIGITS = 800;
constexpr int KEPT_HEX_DIGITS = 40;

namespace {

// Counts beyond this cannot change a value: they are kept at it.
constexpr std::int64_t SATURATION = 1'000'000'000'000;
// Exponents beyond this overflow or underflow whatever the kept digits are.
constexpr std::int64_t EXPONENT_BOUND = 100'000;

void count(std::int64_t& counter, std::int64_t more)
{
    counter = std::min(counter + more, SATURATION);
}

void takeMantissaDigit(NumberScan& scan, int c)
{
    if (scan.kept.empty() && c == '0') { // not significant: it only moves the point
        if (scan.gotDot)
            count(scan.leadingFractionZeros, 1);
        return;
    }
    if (!scan.gotDot)
        count(scan.integerDigits, 1);
    const std::size_t room = scan.hexadecimal ? KEPT_HEX_DIGITS : KEPT_DIGITS;
    if (scan.kept.size() < room)
        scan.kept.push_back(static_cast<char>(c));
    else if (c != '0')
        scan.droppedNonZero = true;
}

// The digits, point and exponent, as readNumber's digits take them: a sign only right after the
// exponent's letter, the exponent's letter only after a digit, one point, and no point after
// the exponent.
ScanStep scanDigits(NumberScan& scan, int c)
{
    const char exponentChar = scan.hexadecimal ? 'p' : 'e';
    const int lc = lower(c);
    if (isDigit(c) || (scan.hexadecimal && !scan.gotExponent && isHexDigit(c))) {
        const char digit = static_cast<char>(c); // a run of one
        takeDigitRun(scan, &digit, &digit + 1);
        return ScanStep::TAKEN;
    }
    if (scan.gotExponent && scan.previous == exponentChar && (c == '+' || c == '-')) {
        scan.exponentNegative = c == '-';
    } else if (scan.gotDigit && !scan.gotExponent && lc == exponentChar) {
        scan.gotExponent = scan.gotDot = true;
    } else if (c == '.' && !scan.gotDot) {
        scan.gotDot = true;
    } else {
        return ScanStep::REFUSED;
    }
    scan.previous = lc;
    scan.charsAfterX += scan.hexadecimal;
    return ScanStep::TAKEN;
}

// "nan", "inf" or "infinity": a letter that does not match is taken and fails the number, as
// the conversion takes it; after "inf" an 'i' commits to "infinity".
ScanStep scanWord(NumberScan& scan, int c)
{
    const std::string_view full = scan.word[0] == 'n' ? "nan" : "infinity";
    const bool complete =
        scan.word.size() == full.size() || (scan.word == "inf" && lower(c) != 'i');
    if (complete)
        return ScanStep::REFUSED;
    if (lower(c) != full[scan.word.size()])
        return ScanStep::FAILED;
    scan.word.push_back(static_cast<char>(lower(c)));
    return ScanStep::TAKEN;
}

// The first character after the sign, if any.
ScanStep scanFirst(NumberScan& scan, int c)
{
    if (c == END_OF_TEXT)
        return ScanStep::REFUSED;
    if (lower(c) == 'n' || lower(c) == 'i') {
        scan.part = NumberScan::Part::WORD;
        scan.word.push_back(static_cast<char>(lower(c)));
        return ScanStep::TAKEN;
    }
    if (c == '0') {
        scan.part = NumberScan::Part::ZERO;
        scan.previous = '0';
        return ScanStep::TAKEN;
    }
    scan.part = NumberScan::Part::DIGITS;
    return scanDigits(scan, c);
}

// After a leading 0: an 'x' makes the number hexadecimal; anything else goes on in decimal,
// with the 0 as a digit of the mantissa.
ScanStep scanAfterZero(NumberScan& scan, int c)
{
    scan.part = NumberScan::Part::DIGITS;
    if (lower(c) == 'x') {
        scan.hexadecimal = true;
        scan.previous = 'x';
        return ScanStep::TAKEN;
    }
    scan.gotDigit = true;
    return scanDigits(scan, c);
}

double strtodOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The number's value from what was kept: a text of bounded length that converts to the same
// double as the whole number, since it lies on the same side of every point where rounding
// changes (a last digit 1 stands for the dropped ones that are not zero).
double keptValue(const NumberScan& scan)
{
    const std::string sign = scan.negative ? "-" : "";
    if (scan.kept.empty())
        return strtodOf(sign + "0");
    const std::int64_t written =
        scan.gotExponentDigit ? (scan.exponentNegative ? -scan.exponent : scan.exponent) : 0;
    const std::int64_t places = scan.integerDigits - scan.leadingFractionZeros;
    const std::int64_t exponent = scan.hexadecimal ? 4 * places + written : places + written;
    const std::int64_t bounded = std::clamp(exponent, -EXPONENT_BOUND, EXPONENT_BOUND);
    return strtodOf(sign + (scan.hexadecimal ? "0x0." : "0.") + scan.kept +
                    (scan.droppedNonZero ? "1" : "") + (scan.hexadecimal ? "p" : "e") +
                    std::to_string(bounded));
}

// The digits of a run that belong to the exponent: only its saturated magnitude is kept.
std::size_t takeExponentRun(NumberScan& scan, const char* p, const char* end)
{
    const char* q = p;
    for (; q != end && isDigit(static_cast<unsigned char>(*q)); ++q)
        if (scan.exponent < SATURATION)
            scan.exponent = std::min(scan.exponent * 10 + (*q - '0'), SATURATION);
    if (q != p) {
        scan.gotExponentDigit = scan.gotDigit = true;
        scan.previous = static_cast<unsigned char>(q[-1]);
    }
    return static_cast<std::size_t>(q - p);
}

// The digits of a run that belong to the mantissa, where they are not kept: only passed over.
std::size_t passMantissaRun(NumberScan& scan, const char* p, const char* end)
{
    const char* q = p;
    if (scan.hexadecimal)
        while (q != end && isHexDigit(static_cast<unsigned char>(*q)))
            ++q;
    else
        while (q != end && isDigit(static_cast<unsigned char>(*q)))
            ++q;
    if (q != p) {
        scan.gotDigit = true;
        scan.previous = lower(static_cast<unsigned char>(q[-1]));
        scan.charsAfterX += scan.hexadecimal * static_cast<std::size_t>(q - p);
    }
    return static_cast<std::size_t>(q - p);
}

} // namespace

std::size_t takeDigitRun(NumberScan& scan, const char* p, const char* end)
{
    if (scan.part != NumberScan::Part::DIGITS)
        return 0;
    if (scan.gotExponent)
        return takeExponentRun(scan, p, end);
    if (!scan.keepsDigits)
        return passMantissaRun(scan, p, end);
    const bool hexadecimal = scan.hexadecimal;
    const auto isMantissaDigit = [hexadecimal](unsigned char c) {
        return isDigit(c) || (hexadecimal && isHexDigit(c));
    };
    const char* q = p;
    // Until the kept digits are full, each digit on its own: there are few of them.
    const std::size_t room = hexadecimal ? KEPT_HEX_DIGITS : KEPT_DIGITS;
    for (; q != end && scan.kept.size() < room && isMantissaDigit(*q); ++q)
        takeMantissaDigit(scan, *q);
    // Then only counted, and looked at for one that is not zero.
    const char* const countedFrom = q;
    bool nonZero = false;
    for (; q != end && isMantissaDigit(*q); ++q)
        nonZero = nonZero || *q != '0';
    scan.droppedNonZero = scan.droppedNonZero || nonZero;
    if (!scan.gotDot)
        count(scan.integerDigits, q - countedFrom);
    if (q != p) {
        scan.gotDigit = true;
        scan.previous = lower(static_cast<unsigned char>(q[-1]));
        scan.charsAfterX += hexadecimal * static_cast<std::size_t>(q - p);
    }
    return static_cast<std::size_t>(q - p);
}

ScanStep scanNumberChar(NumberScan& scan, int c)
{
    switch (scan.part) {
    case NumberScan::Part::START:
        if (c == '+' || c == '-') {
            scan.negative = c == '-';
            scan.part = NumberScan::Part::SIGN;
            return ScanStep::TAKEN;
        }
        return scanFirst(scan, c);
    case NumberScan::Part::SIGN:
        return scanFirst(scan, c);
    case NumberScan::Part::ZERO:
        return scanAfterZero(scan, c);
    case NumberScan::Part::DIGITS:
        return scanDigits(scan, c);
    case NumberScan::Part::WORD:
        return scanWord(scan, c);
    }
    return ScanStep::REFUSED;
}

bool scannedNumber(const NumberScan& scan)
{
    switch (scan.part) {
    case NumberScan::Part::ZERO:
    case NumberScan::Part::WORD:
        return true;
    case NumberScan::Part::DIGITS:
        return scan.hexadecimal ? scan.charsAfterX != 0 : scan.gotDigit;
    case NumberScan::Part::START:
    case NumberScan::Part::SIGN:
        return false;
    }
    return false;
}

bool scannedValue(const NumberScan& scan, double& value)
{
    if (!scannedNumber(scan))
        return false;
    if (scan.part == NumberScan::Part::ZERO)
        value = strtodOf(scan.negative ? "-0" : "0");
    else if (scan.part == NumberScan::Part::WORD)
        value = strtodOf((scan.negative ? "-" : "") + scan.word);
    else
        value = keptValue(scan);
    return true;
}

} // namespace itersolve

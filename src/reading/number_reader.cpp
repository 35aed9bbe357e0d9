#include "reading/number_reader.h"

#include "reading/digit_words.h"

#include "platform/byte_order.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>
#include <string>

namespace itersolve {

namespace {

int peek(const TextCursor& text)
{
    return text.pos == text.end ? END_OF_TEXT : static_cast<unsigned char>(*text.pos);
}

// The text in memory as scanFrom takes it.
struct CursorChars {
    TextCursor& text;

    int peek() const { return itersolve::peek(text); }
    void take() { text.pos += text.pos != text.end; }
    void takeDigitRun(NumberScan& scan)
    {
        text.pos += itersolve::takeDigitRun(scan, text.pos, text.end);
    }
};

bool convertWithStrtod(const char* start, const char* end, double& value)
{
    const std::string token(start, end);
    char* converted = nullptr;
    value = std::strtod(token.c_str(), &converted);
    return converted != token.c_str();
}

// Both conversions round correctly, so they agree wherever from_chars succeeds; strtod decides
// the rest (out of range, hexadecimal, special words).
bool convertDecimal(const char* start, const char* end, double& value)
{
    const bool negative = *start == '-';
    const char* digits = start + (negative || *start == '+');
    const auto [last, error] = std::from_chars(digits, end, value, std::chars_format::general);
    if (error != std::errc() || last == digits)
        return convertWithStrtod(start, end, value);
    if (negative)
        value = -value;
    return true;
}

// What may follow a number of the common shape: a character that no number's text goes on with
// (white space, a comma, a semicolon, anything but a letter, a digit, a point or a sign), so
// that "%lf" stops right before it as the fast conversion does. A letter may continue the
// number ("1e" takes the 'e', "0x1" is hexadecimal) and is left to the scanner.
constexpr auto ENDS_COMMON_NUMBER = [] {
    std::array<bool, 256> ends{};
    for (int c = 0; c < 256; ++c) {
        const int u = lower(c);
        const bool letter = u >= 'a' && u <= 'z';
        ends[c] = !(letter || isDigit(u) || u == '.' || u == '+' || u == '-');
    }
    return ends;
}();

bool endsCommonNumber(char c) { return ENDS_COMMON_NUMBER[static_cast<unsigned char>(c)]; }

// The shape that printf's "%.16e" writes, and so the usual one of a system file written by a
// program: d.dddddddddddddddde±XX (or three exponent digits), seventeen significant digits,
// which keep every double. Its digits are read eight at a time and its value is fast_float's
// correctly rounded one; answers where the number ends, or nullptr when the text at p has
// another shape (or fewer than 24 bytes), when what follows it cannot end it, or when the
// rounding is too close to call this way.
const char* readSeventeenDigits(const char* p, const char* end, double& value)
{
    constexpr std::ptrdiff_t LONGEST = 24; // with three exponent digits and the white space
    if (end - p < LONGEST || !isDigit(p[0]) || p[1] != '.' || lower(p[18]) != 'e' ||
        (p[19] != '-' && p[19] != '+') || !isDigit(p[20]) || !isDigit(p[21]))
        return nullptr;
    const std::uint64_t high = eightBytes(p + 2);
    const std::uint64_t low = eightBytes(p + 10);
    if (!allDigits(high) || !allDigits(low))
        return nullptr;
    const char* last = p + 22;
    int exponent = (p[20] - '0') * 10 + (p[21] - '0');
    if (isDigit(*last))
        exponent = exponent * 10 + (*last++ - '0');
    if (!endsCommonNumber(*last))
        return nullptr;
    const std::uint64_t digits = static_cast<std::uint64_t>(p[0] - '0') * 10'000'000'000'000'000u +
                                 eightDigitsValue(high) * 100'000'000u + eightDigitsValue(low);
    const auto binary = fast_float::compute_float<fast_float::binary_format<double>>(
        (p[19] == '-' ? -exponent : exponent) - 16, digits);
    if (binary.power2 < 0)
        return nullptr;
    value =
        std::bit_cast<double>(binary.mantissa | static_cast<std::uint64_t>(binary.power2) << 52);
    return last;
}

} // namespace

bool readCommonNumber(TextCursor& text, double& value)
{
    const char* p = text.pos;
    const bool negative = p != text.end && *p == '-';
    p += p != text.end && (*p == '-' || *p == '+');
    if (p == text.end || !(isDigit(*p) || *p == '.'))
        return false;
    const char* last = readSeventeenDigits(p, text.end, value);
    if (last == nullptr) {
        const auto [end, error] = fast_float::from_chars(p, text.end, value);
        if (error != std::errc() || end == text.end || !endsCommonNumber(*end))
            return false;
        last = end;
    }
    if (negative)
        value = -value;
    text.pos = last;
    return true;
}

bool readNumber(TextCursor& text, double& value)
{
    while (isSpace(peek(text)))
        ++text.pos;
    if (readCommonNumber(text, value))
        return true;
    const char* const start = text.pos;
    NumberScan scan;
    scan.keepsDigits = false; // the number's text is at hand, and converted as it stands
    CursorChars chars{text};
    if (!scanFrom(chars, scan) || !scannedNumber(scan))
        return false;
    if (scan.part == NumberScan::Part::DIGITS && !scan.hexadecimal)
        return convertDecimal(start, text.pos, value);
    return convertWithStrtod(start, text.pos, value);
}

} // namespace itersolve

#include "number_reader.h"

#include "byte_order.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>
#include <string>

namespace {

int peek(const TextCursor& text)
{
    return text.pos == text.end ? END_OF_TEXT : static_cast<unsigned char>(*text.pos);
}

int takeChar(TextCursor& text)
{
    const int c = peek(text);
    text.pos += c != END_OF_TEXT;
    return c;
}

// Takes the letters of `word` as long as they match, ignoring case.
bool takeWord(TextCursor& text, const char* word)
{
    for (; *word; ++word)
        if (lower(takeChar(text)) != *word)
            return false;
    return true;
}

// "inf", "infinity" or "nan" after an optional sign, which the cursor stands on. After "inf"
// an 'i' commits to "infinity".
bool takeSpecialWord(TextCursor& text)
{
    if (lower(peek(text)) == 'n')
        return takeWord(text, "nan");
    if (!takeWord(text, "inf"))
        return false;
    return lower(peek(text)) != 'i' || takeWord(text, "inity");
}

// Digits, a point and an exponent (hexadecimal digits and a binary exponent after "0x"), as
// far as they could still belong to a number. Answers false for "0x" with nothing after it
// that belongs to the number, which the conversion refuses.
bool takeDigits(TextCursor& text, bool& hexadecimal)
{
    const char* p = text.pos;
    const char* const end = text.end;
    bool gotDigit = false;
    bool gotDot = false;
    bool gotExponent = false;
    char exponentChar = 'e';
    if (p != end && *p == '0') {
        ++p;
        if (p != end && lower(*p) == 'x') {
            ++p;
            hexadecimal = true;
            exponentChar = 'p';
        } else {
            gotDigit = true;
        }
    }
    const char* const digitsStart = p;
    for (; p != end; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (isDigit(c) || (hexadecimal && !gotExponent && isHexDigit(c)))
            gotDigit = true;
        else if (gotExponent && lower(p[-1]) == exponentChar && (c == '+' || c == '-'))
            continue;
        else if (gotDigit && !gotExponent && lower(c) == exponentChar)
            gotExponent = gotDot = true;
        else if (c == '.' && !gotDot)
            gotDot = true;
        else
            break;
    }
    text.pos = p;
    return !hexadecimal || p != digitsStart;
}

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

std::uint64_t eightBytes(const char* p) { return loadInTextOrder<std::uint64_t>(p); }

bool allDigits(std::uint64_t bytes)
{
    return (bytes & (bytes + 0x0606'0606'0606'0606u) & 0xf0f0'f0f0'f0f0'f0f0u) ==
           0x3030'3030'3030'3030u;
}

// The value of eight digits, the first one in the lowest byte.
std::uint64_t eightDigitsValue(std::uint64_t bytes)
{
    bytes -= 0x3030'3030'3030'3030u;
    bytes = bytes * 10 + (bytes >> 8); // pairs
    return ((bytes & 0x0000'00ff'0000'00ffu) * 0x000f'4240'0000'0064u +
            ((bytes >> 16) & 0x0000'00ff'0000'00ffu) * 0x0000'2710'0000'0001u) >>
           32;
}

// The shape that printf's "%.16e" writes, and so the usual one of a system file written by a
// program: d.dddddddddddddddde±XX (or three exponent digits), seventeen significant digits,
// which keep every double. Its digits are read eight at a time and its value is fast_float's
// correctly rounded one; answers where the number ends, or nullptr when the text at p has
// another shape (or fewer than 24 bytes), when what follows it is not white space, or when the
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
    if (!isSpace(*last))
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
        if (error != std::errc() || end == text.end || !isSpace(*end))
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
    const int first = peek(text);
    if (first == END_OF_TEXT)
        return false;
    const bool hasSign = first == '+' || first == '-';
    text.pos += hasSign;
    if (hasSign && peek(text) == END_OF_TEXT)
        return false;

    const int c = lower(peek(text));
    if (c == 'n' || c == 'i')
        return takeSpecialWord(text) && convertWithStrtod(start, text.pos, value);
    bool hexadecimal = false;
    if (!takeDigits(text, hexadecimal))
        return false;
    if (hexadecimal)
        return convertWithStrtod(start, text.pos, value);
    return text.pos != start + hasSign && convertDecimal(start, text.pos, value);
}

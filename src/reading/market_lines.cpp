/*
 * Walks a text character by character, passing over blanks and comments and taking words and
 * numbers while the line count keeps pace. The position in `lines.text` and the count in
 * `lines.line` are the state the functions share, so a step here that passes a line feed must also
 * raise the count. Words are ended by looking at the next character without taking it, which
 * leaves the line feed for atLineEnd or skipLine to find. takeUsualEntryLine is a shortcut that
 * moves the position only once a whole line has matched, so the general steps can start again from
 * the same place.
 */
#include "reading/market_lines.h"

#include "reading/digit_words.h"
#include "reading/number_reader.h"
#include "reading/number_scan.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace itersolve {

namespace {

// The line feed is left out so that passing over blanks can't leave a line uncounted.
bool isBlank(int c) { return c != '\n' && isSpace(c); }

// The next character, from the bytes at hand without a call where they hold it.
int peek(MarketLines& lines)
{
    FileText& text = lines.text;
    return text.pos < text.end ? static_cast<unsigned char>(text.bytes[text.pos]) : peekChar(text);
}

void take(MarketLines& lines)
{
    if (takeChar(lines.text) == '\n')
        ++lines.line;
}

bool endsWord(int c) { return c == END_OF_TEXT || isSpace(c); }

} // namespace

void skipBlanks(MarketLines& lines)
{
    while (isBlank(peek(lines)))
        ++lines.text.pos;
}

bool atLineEnd(MarketLines& lines)
{
    skipBlanks(lines);
    const int c = peek(lines);
    return c == '\n' || c == END_OF_TEXT;
}

void skipLine(MarketLines& lines)
{
    int c = peek(lines);
    for (; c != '\n' && c != END_OF_TEXT; c = peek(lines))
        ++lines.text.pos;
    if (c == '\n')
        take(lines);
}

bool toContentLine(MarketLines& lines)
{
    while (true) {
        skipBlanks(lines);
        const int c = peek(lines);
        if (c == END_OF_TEXT)
            return false;
        if (c != '\n' && c != '%')
            return true;
        skipLine(lines);
    }
}

std::string takeWord(MarketLines& lines, std::size_t longest)
{
    skipBlanks(lines);
    std::string word;
    for (int c = peek(lines); !endsWord(c); c = peek(lines)) {
        // Characters past `longest` are dropped but still passed, so the next read starts after
        // the whole word.
        if (word.size() < longest)
            word += static_cast<char>(c);
        ++lines.text.pos;
    }
    return word;
}

WholeNumber takeWholeNumber(MarketLines& lines, std::uint64_t& value, std::string* quoted)
{
    skipBlanks(lines);
    bool negative = false;
    if (const int sign = peek(lines); sign == '+' || sign == '-') {
        negative = sign == '-';
        ++lines.text.pos;
    }
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
    value = 0;
    bool gotDigit = false;
    // Past 64 bits the value stays the largest, and the digits go on into the quoted text.
    std::string beyond;
    for (int c = peek(lines); isDigit(c); c = peek(lines)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161, a digit 5 still
        // fits and gives exactly LARGEST, while a 6 does not. From then on a non-empty `beyond`
        // also marks the overflow.
        if (beyond.empty() && value > (LARGEST - digit) / 10)
            beyond = std::to_string(value);
        if (beyond.empty())
            value = value * 10 + digit;
        else if (beyond.size() <= QUOTED_DIGITS)
            beyond += static_cast<char>(c);
        gotDigit = true;
        ++lines.text.pos;
    }
    if (!beyond.empty())
        value = LARGEST;
    // Up to 41 digits were gathered: the last only shows that there are more than 40, and gives
    // way to the dots.
    if (beyond.size() > QUOTED_DIGITS)
        beyond.replace(QUOTED_DIGITS, std::string::npos, "...");
    if (quoted != nullptr)
        *quoted = beyond.empty() ? std::to_string(value) : beyond;
    // "12x" is NONE, with the position left at the 'x' and `value` already 12.
    if (!gotDigit || !endsWord(peek(lines)))
        return WholeNumber::NONE;
    // "-0" counts as a plain zero; for NEGATIVE, `value` holds the size without the sign.
    return negative && value != 0 ? WholeNumber::NEGATIVE : WholeNumber::READ;
}

namespace {

// Blanks, then up to 18 digits (no saturation can arise) ended by a blank.
const char* usualWholeNumber(const char* p, const char* end, std::uint64_t& value)
{
    while (p != end && isBlank(*p))
        ++p;
    // Eight characters at a time where the text has them: the usual index has up to eight
    // digits, and a run of digits of varying length would mispredict its loop's end.
    if (end - p > 8) {
        const std::uint64_t bytes = eightBytes(p);
        const int count = leadingDigits(bytes);
        // Seven digits and a blank pass; a count of 8 does not show where the number ends.
        if (count == 0 || count == 8 || !isBlank(p[count]))
            return nullptr; // longer indices, and every other shape, take the general steps
        value = leadingDigitsValue(bytes, count);
        return p + count;
    }
    const char* const first = p;
    std::uint64_t digits = 0;
    // At most eight characters remain here, so `digits` cannot overflow. A character below '0'
    // wraps to a large unsigned value, so one comparison rejects both sides of the digit range.
    for (unsigned digit = 0; p != end && (digit = static_cast<unsigned char>(*p) - '0') < 10; ++p)
        digits = digits * 10 + digit;
    value = digits;
    return p != first && p != end && isBlank(*p) ? p : nullptr;
}

} // namespace

bool takeUsualEntryLine(MarketLines& lines, std::uint64_t& row, std::uint64_t& column,
                        double& value)
{
    FileText& text = lines.text;
    const char* const start = text.bytes.data() + text.pos;
    const char* const end = text.bytes.data() + text.end;
    // `row`, `column` and `value` may be overwritten even when the answer is false; only the
    // position and the line count stay untouched.
    const char* p = usualWholeNumber(start, end, row);
    p = p != nullptr ? usualWholeNumber(p, end, column) : nullptr;
    if (p == nullptr)
        return false;
    while (p != end && isBlank(*p))
        ++p;
    TextCursor number{p, end};
    if (!readCommonNumber(number, value))
        return false;
    p = number.pos;
    while (p != end && isBlank(*p))
        ++p;
    // Reaching `end` is no proof that the line ends, as more of it may still be unread.
    if (p == end || *p != '\n')
        return false;
    text.pos = static_cast<std::size_t>(p + 1 - text.bytes.data());
    ++lines.line;
    return true;
}

bool takeValue(MarketLines& lines, double& value, bool& missing)
{
    // Checked first because reading a number passes over white space, line feeds included, and
    // would take one from the next line.
    missing = atLineEnd(lines);
    return !missing && takeNumber(lines.text, value);
}

std::optional<std::uint64_t> bytesLeft(const FileText& text)
{
    // A compressed file's text is bounded by what the budget lets it decode to.
    if (text.compressed)
        return text.compressed->bytesAllowed() + (text.end - text.pos);
    const int fd = fileno(text.file);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    if (offset < 0 || offset > status.st_size)
        return std::nullopt;
    // The descriptor's offset is already past the bytes waiting in `text`, so these are added
    // back: with 600 of 1000 bytes read and 100 of them not yet taken, 400 + 100 are left.
    return static_cast<std::uint64_t>(status.st_size - offset) + (text.end - text.pos);
}

void reportAtLine(const MarketLines& lines, std::uint64_t line, const Console& console,
                  const char* format, ...)
{
    if (lines.text.readError != 0)
        return;
    std::array<char, 512> message{};
    va_list arguments;
    va_start(arguments, format);
    // A message longer than 511 characters is cut short, still with its terminator.
    std::vsnprintf(message.data(), message.size(), format, arguments);
    va_end(arguments);
    reportError(console, "%s line %llu: %s\n", lines.kind, static_cast<unsigned long long>(line),
                message.data());
}

} // namespace itersolve

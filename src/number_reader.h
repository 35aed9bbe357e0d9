// Reading numbers from text held in memory, exactly as the C library's "%lf" conversion reads
// them from a stream, quirks included: "1e+x" gives 1 with "e+" consumed, "0x" alone and
// "infix" are no numbers at all.
#pragma once

// The unread part of a text.
struct TextCursor {
    const char* pos;
    const char* end;
};

// What reading a character answers at the end of the text, as EOF does for a stream.
inline constexpr int END_OF_TEXT = -1;

// White space as "%lf" skips it in the C locale: blank, \t, \n, \v, \f and \r.
inline bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// ASCII letters in lower case; any other character as it is.
inline int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The common shape of a number in a system file, read in one pass: an optional sign, then
// decimal digits with an optional point and exponent, ended by white space within the text.
// Only then does "%lf" take exactly what this takes: every other ending (a dangling "e", "0x",
// a letter or the end of the text at hand), every value out of range, "inf", "nan" and
// leading white space answer false with the cursor unmoved, and are readNumber's to decide.
bool readCommonNumber(TextCursor& text, double& value);

// Skips white space, then reads one number into `value`. False when no number could be read;
// the cursor then stands somewhere after the white space, as the stream would.
bool readNumber(TextCursor& text, double& value);

// Reading numbers from text held in memory, exactly as the C library's "%lf" conversion reads
// them from a stream, quirks included: "1e+x" gives 1 with "e+" consumed, "0x" alone and
// "infix" are no numbers at all.
#pragma once

#include "reading/number_scan.h"

namespace itersolve {

// The unread part of a text.
struct TextCursor {
    const char* pos;
    const char* end;
};

// The common shape of a number in a system file, read in one pass: an optional sign, then
// decimal digits with an optional point and exponent, ended within the text by a character
// that no number's text goes on with (white space, a comma, a semicolon: anything but a
// letter, a digit, a point or a sign). Only then does "%lf" take exactly what this takes: every
// other ending (a dangling "e", "0x", a letter or the end of the text at hand), every value out of
// range, "inf", "nan" and leading white space answer false with the cursor unmoved, and are
// readNumber's to decide.
bool readCommonNumber(TextCursor& text, double& value);

// Skips white space, then reads one number into `value`: the common shape by readCommonNumber,
// any other by the one scanner of the syntax. False when no number could be read; the cursor
// then stands after the characters the conversion took, as the stream's would.
bool readNumber(TextCursor& text, double& value);

} // namespace itersolve

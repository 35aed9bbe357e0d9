// The lines of a Matrix Market file as its reader takes them: counted, with comments and blank
// lines passed over, and their words taken as whole numbers or as numbers read as "%lf" reads
// them.
#pragma once

#include "reading/file_text.h"
#include "records/console.h"

#include <cstdint>
#include <optional>
#include <string>

namespace itersolve {

struct MarketLines {
    FileText& text;
    std::uint64_t line = 1;             // of the character that comes next
    const char* kind = "Matrix Market"; // of the text, for its diagnostics
};

// Passes over blank lines and comment lines (their first character past any blanks is '%');
// false at the end of the text.
bool toContentLine(MarketLines& lines);

// Passes over blanks (white space but the line feed).
void skipBlanks(MarketLines& lines);

// Whether the line ends here (a line feed or the end of the text), blanks passed over.
bool atLineEnd(MarketLines& lines);

// Takes the rest of the line, its line feed included.
void skipLine(MarketLines& lines);

// The next word of the line, at most `longest` of its characters kept (the rest taken).
std::string takeWord(MarketLines& lines, std::size_t longest);

enum class WholeNumber { READ, NONE, NEGATIVE };

// A diagnostic quotes a whole number as the file writes it, leading zeros left out: at most
// this many digits, and "..." for the rest.
inline constexpr std::size_t QUOTED_DIGITS = 40;

// Reads a whole number in decimal digits, a sign allowed; one too large for 64 bits reads as
// the largest value, and `quoted` (where given) keeps its digits all the same. NONE where the
// word is not a whole number.
WholeNumber takeWholeNumber(MarketLines& lines, std::uint64_t& value,
                            std::string* quoted = nullptr);

// Reads one number as "%lf" does, after the blanks; false where none reads, or where the line
// has ended before it (`missing` then says so).
bool takeValue(MarketLines& lines, double& value, bool& missing);

// A coordinate entry's usual line, read straight from the bytes at hand: two whole numbers of
// digits alone, a number in its common shape (readCommonNumber), blanks, and the line feed, all
// within the bytes read so far. False, with nothing taken, for any other line, which the general
// steps then read, exactly as they would have read this one.
bool takeUsualEntryLine(MarketLines& lines, std::uint64_t& row, std::uint64_t& column,
                        double& value);

// The bytes the file has left after what was read, where it is a regular file.
std::optional<std::uint64_t> bytesLeft(const FileText& text);

// A diagnostic about line `line`: "<kind> line N: " and the message. Nothing where a read
// of the file failed: the reason of that is the one to give.
void reportAtLine(const MarketLines& lines, std::uint64_t line, const Console& console,
                  const char* format, ...) __attribute__((format(printf, 4, 5)));

} // namespace itersolve

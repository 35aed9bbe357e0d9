/*
 * Reads what follows the banner of a Matrix Market file: the size line, then the entries or array
 * values, which go one by one to an EntrySink. For a matrix, readSize comes first, checkSize then
 * bounds what it read, and readEntries last takes room, fills a MatrixEntries through
 * readAllEntries and hands it to assembleRows. The narrowing to 32 bits in the later steps relies
 * on the bounds that checkSize sets. An entry's line is first tried in its usual shape; a line
 * that does not fit is read again by slower steps, which find the message for it. A failure is
 * reported where it is found and ends the reading.
 */
#include "reading/market_entries.h"

#include "reading/market_assembly.h"
#include "records/byte_size.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace itersolve {

namespace {

// The fewest bytes an entry's line can take: "1 1 1\n"; an array's value: "1\n". The last line
// may lack its line feed.
constexpr std::uint64_t SHORTEST_ENTRY = 6;
constexpr std::uint64_t SHORTEST_VALUE = 2;
// What each equation takes beside the matrix's entries: the diagonal, two offsets, and the
// right side, the guess and the iterates the run keeps (while the rows are built: the diagonal,
// the offsets, the next place in each row and where the diagonal's entries came, fewer).
constexpr std::uint64_t BYTES_PER_EQUATION = 8 + 16 + 5 * 8;
// Entries taken room for at once where the file's length is not known.
constexpr std::uint64_t UNKNOWN_LENGTH_RESERVE = 1 << 16;

// An entry that has passed the checks, its row and column counted from 0, where the file counts
// from 1.
struct MarketEntry {
    std::uint32_t row;
    std::uint32_t column;
    double value;
};

bool isCoordinate(const MarketBanner& banner) { return banner.format == MarketFormat::COORDINATE; }

const char* symmetryName(MarketSymmetry symmetry)
{
    switch (symmetry) {
    case MarketSymmetry::GENERAL:
        return "general";
    case MarketSymmetry::SYMMETRIC:
        return "symmetric";
    case MarketSymmetry::SKEW_SYMMETRIC:
        return "skew-symmetric";
    }
    return "";
}

// The entries an n × n matrix of the symmetry holds.
std::uint64_t placesOf(std::uint64_t n, MarketSymmetry symmetry)
{
    // For n = 3 these give 9, 6 and 3. One of two neighbouring numbers is even, so the halves are
    // exact, and with n at most INT_MAX the products fit in 64 bits.
    switch (symmetry) {
    case MarketSymmetry::GENERAL:
        return n * n;
    case MarketSymmetry::SYMMETRIC:
        return n * (n + 1) / 2;
    case MarketSymmetry::SKEW_SYMMETRIC:
        return n * (n - 1) / 2;
    }
    return 0;
}

bool reportSizeForm(const MarketLines& lines, const MarketBanner& banner, std::uint64_t line,
                    const Console& console)
{
    reportAtLine(lines, line, console, "the size line must hold %s, as whole numbers",
                 isCoordinate(banner) ? "the rows, the columns and the number of entries"
                                      : "the rows and the columns");
    return false;
}

// The entries the matrix stores off the diagonal at most, the other half of a symmetric one's
// included.
std::uint64_t storedAtMost(const MarketSize& size, const MarketBanner& banner)
{
    // A mirrored entry counts twice, as if none lay on the diagonal, but never beyond the full
    // square: 6 entries of a symmetric 3 x 3 matrix give min(12, 9) = 9.
    return banner.symmetry == MarketSymmetry::GENERAL
               ? size.entries
               : std::min(2 * size.entries, size.rows * size.rows);
}

// Each stored entry takes its column and its value, and its row while the rows are built.
std::uint64_t estimatedBytes(const MarketSize& size, const MarketBanner& banner)
{
    // The 16 bytes are 4 for the column, 8 for the value and 4 for the row. A general matrix of
    // 1000 rows and 5000 entries comes to 1000 * 64 + 5000 * 16 = 144000 bytes. checkSize bounds
    // the rows and the stored entries first, so the sum cannot overflow.
    return size.rows * BYTES_PER_EQUATION + storedAtMost(size, banner) * 16;
}

} // namespace

std::optional<MarketSize> readSize(MarketLines& lines, const MarketBanner& banner,
                                   const Console& console)
{
    if (!toContentLine(lines)) {
        reportAtLine(lines, lines.line, console, "the size line is missing");
        return std::nullopt;
    }
    MarketSize size;
    // Kept now, since skipLine leaves the line and checkSize still has to name it in its messages.
    size.line = lines.line;
    std::uint64_t* const numbers[] = {&size.rows, &size.columns, &size.entries};
    std::string* const quoted[] = {&size.rowsQuoted, &size.columnsQuoted, &size.entriesQuoted};
    // An array's size line has no third number: its count follows from the rows and columns below.
    // Each number is also kept as text, which the messages quote.
    for (int i = 0; i < (isCoordinate(banner) ? 3 : 2); ++i) {
        const WholeNumber read = takeWholeNumber(lines, *numbers[i], quoted[i]);
        if (read == WholeNumber::NEGATIVE) {
            reportAtLine(lines, size.line, console, "a size cannot be negative");
            return std::nullopt;
        }
        if (read == WholeNumber::NONE) {
            reportSizeForm(lines, banner, size.line, console);
            return std::nullopt;
        }
    }
    if (!atLineEnd(lines)) {
        reportSizeForm(lines, banner, size.line, console);
        return std::nullopt;
    }
    skipLine(lines);
    // The bounds keep the products below within 64 bits. Where a size passes them the count is not
    // worked out, and checkSize refuses such a matrix before it looks at the entries.
    if (!isCoordinate(banner) && size.rows <= INT_MAX && size.columns <= INT_MAX) {
        // A square array holds what its symmetry leaves in the file: 10 values for a symmetric 4 x
        // 4. Any other shape holds every place, so a 5 x 1 array has 5 values.
        size.entries = size.rows == size.columns ? placesOf(size.rows, banner.symmetry)
                                                 : size.rows * size.columns;
        size.entriesQuoted = std::to_string(size.entries);
    }
    return size;
}

// Refuses a size the program cannot take, before room is taken for it. The order of the tests
// matters: the bound on the rows keeps placesOf within 64 bits, and the bound on the entries does
// the same for the estimates after it. The first test that fails is the one reported.
bool checkSize(const MarketSize& size, const MarketBanner& banner,
               std::optional<std::uint64_t> bytesLeft, std::uint64_t budget, const Console& console,
               const MarketLines& lines)
{
    // std::uint64_t may be unsigned long on some platforms, while "%llu" needs unsigned long long.
    const auto number = [](std::uint64_t value) { return static_cast<unsigned long long>(value); };
    if (size.rows != size.columns) {
        reportAtLine(lines, size.line, console,
                     "the matrix is %s x %s: a system needs a square matrix",
                     size.rowsQuoted.c_str(), size.columnsQuoted.c_str());
        return false;
    }
    if (size.rows == 0) {
        reportAtLine(lines, size.line, console,
                     "the matrix has no rows: a system needs at least one equation");
        return false;
    }
    if (size.rows > INT_MAX) {
        reportAtLine(lines, size.line, console,
                     "%s equations are more than the program can hold (at most %d)",
                     size.rowsQuoted.c_str(), INT_MAX);
        return false;
    }
    if (size.entries > placesOf(size.rows, banner.symmetry)) {
        reportAtLine(lines, size.line, console,
                     "%s entries are more than a %s %s x %s "
                     "matrix holds",
                     size.entriesQuoted.c_str(), symmetryName(banner.symmetry),
                     size.rowsQuoted.c_str(), size.rowsQuoted.c_str());
        return false;
    }
    const std::uint64_t shortest = isCoordinate(banner) ? SHORTEST_ENTRY : SHORTEST_VALUE;
    // The added byte stands for a last line feed that may be lacking: three entries fit in 17
    // bytes, and (17 + 1) / 6 = 3. Dividing the length, not multiplying the declared count, keeps
    // a huge count from overflowing. Without a known length the test is left out.
    if (bytesLeft && size.entries > (*bytesLeft + 1) / shortest) {
        reportAtLine(lines, size.line, console,
                     "the file is too short for the %s %s its size line declares",
                     size.entriesQuoted.c_str(), isCoordinate(banner) ? "entries" : "values");
        return false;
    }
    // assembleRows numbers the stored entries and their places in 32 bits, so more of them could
    // not be told apart.
    if (const std::uint64_t stored = storedAtMost(size, banner); stored > UINT32_MAX) {
        reportAtLine(lines, size.line, console,
                     "the matrix would store up to %llu entries, more than the program can hold "
                     "(at most %u)",
                     number(stored), UINT32_MAX);
        return false;
    }
    if (const std::uint64_t bytes = estimatedBytes(size, banner); bytes > budget) {
        reportAtLine(lines, size.line, console,
                     "the system would take %s of memory, more than the budget of %s "
                     "(--max-memory)",
                     byteSize(bytes).c_str(), byteSize(budget).c_str());
        return false;
    }
    return true;
}

using Number = unsigned long long;

namespace {

// `rowQuoted` and `columnQuoted` as the line writes them, where they may pass 64 bits.
bool reportOutside(const MarketLines& lines, std::uint64_t line, const MarketSize& size,
                   std::uint64_t row, std::uint64_t column, const Console& console,
                   const std::string& rowQuoted, const std::string& columnQuoted)
{
    // Rows and columns count from 1 here, so 0 is outside as well. True means that the entry was
    // reported.
    if (row != 0 && column != 0 && row <= size.rows && column <= size.columns)
        return false;
    reportAtLine(lines, line, console, "the entry (%s, %s) lies outside the %s x %s matrix",
                 rowQuoted.c_str(), columnQuoted.c_str(), size.rowsQuoted.c_str(),
                 size.columnsQuoted.c_str());
    return true;
}

// The entry of line `line`, where it lies inside the matrix and in the part the symmetry says.
std::optional<MarketEntry> checkedEntry(const MarketLines& lines, std::uint64_t line,
                                        MarketSymmetry symmetry, const MarketSize& size,
                                        std::uint64_t row, std::uint64_t column, double value,
                                        const Console& console)
{
    if (reportOutside(lines, line, size, row, column, console, std::to_string(row),
                      std::to_string(column)))
        return std::nullopt;
    // A symmetric file may give the diagonal, a skew-symmetric one may not: (2, 2) passes in the
    // first and is refused in the second, while (1, 2) is refused in both.
    if ((symmetry == MarketSymmetry::SYMMETRIC && column > row) ||
        (symmetry == MarketSymmetry::SKEW_SYMMETRIC && column >= row)) {
        reportAtLine(lines, line, console,
                     "the entry (%llu, %llu) lies %s the diagonal: a %s file holds only the part "
                     "below it",
                     Number(row), Number(column), column == row ? "on" : "above",
                     symmetryName(symmetry));
        return std::nullopt;
    }
    // Both numbers are at least 1 and within the matrix by now, so taking 1 off cannot wrap
    // around.
    return MarketEntry{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(column - 1),
                       value};
}

// The tests of checkedEntry without their messages. The two must agree: an entry let through here
// goes to the sink with no further check, and one refused here is read again so that checkedEntry
// can report it.
bool insideAndInItsPart(MarketSymmetry symmetry, const MarketSize& size, std::uint64_t row,
                        std::uint64_t column)
{
    const bool inside = row != 0 && column != 0 && row <= size.rows && column <= size.columns;
    return inside && !(symmetry == MarketSymmetry::SYMMETRIC && column > row) &&
           !(symmetry == MarketSymmetry::SKEW_SYMMETRIC && column >= row);
}

// An entry's line in its usual shape (takeUsualEntryLine) with nothing to say of it: taken, and
// true. Otherwise nothing is taken, and the general steps read the line.
bool takeUsualEntry(MarketLines& lines, MarketSymmetry symmetry, const MarketSize& size,
                    EntrySink& entries)
{
    const std::size_t start = lines.text.pos; // the line's, within the bytes at hand
    const std::uint64_t line = lines.line;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    double value = 0;
    if (!takeUsualEntryLine(lines, row, column, value))
        return false;
    if (!insideAndInItsPart(symmetry, size, row, column)) {
        // The position and the line number go back together, so that the second reading starts at
        // the same character and reports the same line. This needs the line's bytes to be still in
        // the buffer: a new block read in between would make `start` point into other text.
        lines.text.pos = start;
        lines.line = line;
        return false;
    }
    entries.take(static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(column - 1), value,
                 line);
    return true;
}

// One entry's line: row, column, value; nothing after them.
std::optional<MarketEntry> readCoordinateEntry(MarketLines& lines, MarketSymmetry symmetry,
                                               const MarketSize& size, const Console& console)
{
    // Kept before anything is read, because the messages and checks after skipLine still speak of
    // this line.
    const std::uint64_t line = lines.line;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    double value = 0;
    // A line reaches this point in its usual shape too, when it follows a comment or blank line or
    // when takeUsualEntry put it back. checkedEntry then gives the message that takeUsualEntry
    // does not.
    if (takeUsualEntryLine(lines, row, column, value))
        return checkedEntry(lines, line, symmetry, size, row, column, value, console);
    std::string rowQuoted;
    std::string columnQuoted;
    // Anything but a number read, a negative one included, gets the same message.
    if (takeWholeNumber(lines, row, &rowQuoted) != WholeNumber::READ ||
        takeWholeNumber(lines, column, &columnQuoted) != WholeNumber::READ) {
        reportAtLine(lines, line, console,
                     "an entry starts with its row and its column, as whole numbers from 1");
        return std::nullopt;
    }
    // Reported before the value is read, so that a bad place is named first, and with the numbers
    // as the line writes them. The range test in checkedEntry then finds nothing more, and only
    // its test of the part can still refuse the entry.
    if (reportOutside(lines, line, size, row, column, console, rowQuoted, columnQuoted))
        return std::nullopt;
    bool missing = false;
    if (!takeValue(lines, value, missing)) {
        reportAtLine(lines, line, console,
                     missing ? "the entry (%llu, %llu) has no value"
                             : "the value of the entry (%llu, %llu) does not read as a number",
                     Number(row), Number(column));
        return std::nullopt;
    }
    if (!atLineEnd(lines)) {
        reportAtLine(lines, line, console,
                     "the line goes on after the value of the entry (%llu, %llu)", Number(row),
                     Number(column));
        return std::nullopt;
    }
    skipLine(lines);
    return checkedEntry(lines, line, symmetry, size, row, column, value, console);
}

// An array's value at (row, column): one number alone on its line.
bool readArrayValue(MarketLines& lines, std::uint32_t row, std::uint32_t column, EntrySink& entries,
                    const Console& console)
{
    const std::uint64_t line = lines.line;
    double value = 0;
    bool missing = false;
    // Text after the number is refused like a missing one, so "1 2" does not pass as two values.
    if (!takeValue(lines, value, missing) || !atLineEnd(lines)) {
        reportAtLine(lines, line, console,
                     "the value at (%u, %u) must be one number alone on "
                     "its line",
                     row + 1, column + 1);
        return false;
    }
    skipLine(lines);
    // The line holds no place of its own: row and column are the caller's count of the values so
    // far.
    entries.take(row, column, value, line);
    return true;
}

} // namespace

// Hands exactly size.entries entries to the sink, in the file's order, or reports and returns
// false. The sink may then hold the entries read before the failure.
bool readAllEntries(MarketLines& lines, const MarketBanner& banner, const MarketSize& size,
                    EntrySink& entries, const Console& console)
{
    const auto n = static_cast<std::uint32_t>(size.rows);
    const char* const what = isCoordinate(banner) ? "entries" : "values";
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    // A skew-symmetric array leaves out its diagonal, so its first value belongs to row 1 of
    // column 0.
    if (banner.symmetry == MarketSymmetry::SKEW_SYMMETRIC)
        row = 1;
    for (std::uint64_t e = 0; e < size.entries; ++e) {
        // Most lines are an entry in its usual shape, where it should be: taken at once.
        if (isCoordinate(banner) && takeUsualEntry(lines, banner.symmetry, size, entries))
            continue;
        // takeUsualEntry also declines comments, blank lines and the end of the file. The first
        // two are passed over here; at the end, e is the number of entries already taken.
        if (!toContentLine(lines)) {
            reportAtLine(lines, lines.line, console,
                         "the file ends after %llu of the %llu %s its size line declares",
                         Number(e), Number(size.entries), what);
            return false;
        }
        if (isCoordinate(banner)) {
            const std::uint64_t line = lines.line;
            const std::optional<MarketEntry> entry =
                readCoordinateEntry(lines, banner.symmetry, size, console);
            if (!entry)
                return false;
            entries.take(entry->row, entry->column, entry->value, line);
            continue;
        }
        if (!readArrayValue(lines, row, column, entries, console))
            return false;
        // An array runs down one column after another, and a mirrored one starts each column at
        // the diagonal or just below it. For n = 3 the symmetric order is (0,0), (1,0), (2,0),
        // (1,1), (2,1), (2,2), and the skew-symmetric one (1,0), (2,0), (2,1): after column 0 the
        // row becomes 1, then 2.
        if (++row == n) {
            ++column;
            row = banner.symmetry == MarketSymmetry::GENERAL ? 0 : column;
            row += banner.symmetry == MarketSymmetry::SKEW_SYMMETRIC;
        }
    }
    // Only comments and blank lines may follow the last entry; a further line with content means
    // that the size line and the file disagree.
    if (toContentLine(lines)) {
        reportAtLine(lines, lines.line, console, "more %s than the %llu its size line declares",
                     what, Number(size.entries));
        return false;
    }
    return true;
}

// Expects a size that checkSize has accepted, since the rows are narrowed to int below. No matrix
// comes back when a line cannot be read or when assembleRows finds a place given twice; either has
// reported it.
std::optional<SparseMatrix> readEntries(MarketLines& lines, const MarketBanner& banner,
                                        const MarketSize& size,
                                        std::optional<std::uint64_t> bytesLeft,
                                        const Console& console)
{
    // What the file can hold bounds the room taken, whatever its size line says; the room of the
    // other half of a symmetric matrix is taken with it, so that filling it in moves nothing.
    const std::uint64_t shortest = isCoordinate(banner) ? SHORTEST_ENTRY : SHORTEST_VALUE;
    // With no known length, a declared million entries takes room for 65536 at first, and the
    // arrays grow as entries really arrive.
    const std::uint64_t room =
        std::min(size.entries, bytesLeft ? (*bytesLeft + 1) / shortest : UNKNOWN_LENGTH_RESERVE);
    MatrixEntries entries(static_cast<int>(size.rows),
                          banner.symmetry == MarketSymmetry::GENERAL ? room : 2 * room);
    if (!readAllEntries(lines, banner, size, entries, console))
        return std::nullopt;
    // The entries are given up here: assembleRows builds the rows in their arrays and moves them
    // into the matrix. It gets `lines` to report a repeated place.
    return assembleRows(std::move(entries), banner.symmetry, lines, console);
}

} // namespace itersolve

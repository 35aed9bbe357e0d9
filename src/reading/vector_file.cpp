/*
 * Reads a vector in one of two layouts, chosen by how the text begins, with both readers walking
 * the same MarketLines. The Matrix Market reader checks the banner and then the size before it
 * lets entries flow into a VectorEntries sink; the list reader takes one number from each line
 * that has content. Either one gives back a vector only when its length fits the system's n.
 */
#include "reading/vector_file.h"

#include "reading/market_banner.h"
#include "reading/market_entries.h"

namespace itersolve {

namespace {

// A vector's entries, each in its place as it comes; the first row given twice.
struct VectorEntries final : EntrySink {
    explicit VectorEntries(int n)
        : vector{std::vector<double>(static_cast<std::size_t>(n))},
          given(static_cast<std::size_t>(n))
    {
    }
    // `row` counts from zero and is used as an index unchecked, so it must be below n;
    // readMarketVector compares the file's row count with n before any entry is read.
    void take(std::uint32_t row, std::uint32_t /*column*/, double value,
              std::uint64_t line) override
    {
        // take has no way to stop the reading, so the first repeat is only noted here, and
        // readMarketVector rejects the vector afterwards.
        if (given[row] && !secondEntry)
            secondEntry.emplace(row, line);
        given[row] = true;
        vector.data[row] = value;
    }

    Vector vector;
    std::vector<bool> given;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> secondEntry; // row, line
};

std::optional<Vector> readMarketVector(MarketLines& lines, int n, const Console& console)
{
    const std::optional<MarketBanner> banner = readBanner(lines, console);
    if (!banner)
        return std::nullopt;
    if (banner->symmetry != MarketSymmetry::GENERAL) {
        reportAtLine(lines, 1, console, "a vector's file is \"general\"");
        return std::nullopt;
    }
    const std::optional<MarketSize> size = readSize(lines, *banner, console);
    if (!size)
        return std::nullopt;
    // n is widened rather than the file's count narrowed, so a huge row count cannot wrap round to
    // a match.
    if (size->rows != static_cast<std::uint64_t>(n) || size->columns != 1) {
        reportAtLine(lines, size->line, console,
                     "the system needs a vector of %d rows and one column, not %s x %s", n,
                     size->rowsQuoted.c_str(), size->columnsQuoted.c_str());
        return std::nullopt;
    }
    // More entries than rows must repeat a row: 4 entries for 3 rows are refused here, before any
    // is read.
    if (size->entries > size->rows) {
        reportAtLine(lines, size->line, console,
                     "a vector of %d rows holds at most %d entries, not %s", n, n,
                     size->entriesQuoted.c_str());
        return std::nullopt;
    }
    // Starts as zeros, so a row the file gives no entry for stays 0.
    VectorEntries entries(n);
    if (!readAllEntries(lines, *banner, *size, entries, console))
        return std::nullopt;
    if (entries.secondEntry) {
        const auto [k, line] = *entries.secondEntry;
        reportAtLine(lines, line, console, "a second entry for row %u: each is given once", k + 1);
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the values would be copied.
    return std::move(entries.vector);
}

// One number a line, n lines (blank ones passed over).
std::optional<Vector> readNumberList(MarketLines& lines, int n, const Console& console)
{
    lines.kind = "Vector file";
    Vector vector{std::vector<double>(static_cast<std::size_t>(n))};
    for (int k = 0; k < n; ++k) {
        if (!toContentLine(lines)) {
            reportAtLine(lines, lines.line, console,
                         "the file ends after %d of the system's %d values", k, n);
            return std::nullopt;
        }
        // Kept before the value is taken, so that the message names the line where reading began.
        const std::uint64_t line = lines.line;
        bool missing = false;
        // A line such as "1.0 2.0" yields its first value but fails atLineEnd, so values cannot
        // share a line.
        if (!takeValue(lines, vector.data[k], missing) || !atLineEnd(lines)) {
            reportAtLine(lines, line, console, "each line holds one number");
            return std::nullopt;
        }
        skipLine(lines);
    }
    // Blank lines after the last value are accepted; further content means the list belongs to a
    // larger system.
    if (toContentLine(lines)) {
        reportAtLine(lines, lines.line, console, "more values than the system's %d", n);
        return std::nullopt;
    }
    return vector;
}

// A Matrix Market vector begins with its banner, "%%"; a list of numbers may begin with a
// comment, one '%'. Where the second character is not at hand yet, the first decides.
bool beginsAsMarketFile(FileText& text)
{
    if (peekChar(text) != '%')
        return false;
    return text.end - text.pos < 2 || text.bytes[text.pos + 1] == '%';
}

} // namespace

std::optional<Vector> readVectorFile(FileText& text, int n, const Console& console)
{
    MarketLines lines{text};
    return beginsAsMarketFile(text) ? readMarketVector(lines, n, console)
                                    : readNumberList(lines, n, console);
}

} // namespace itersolve

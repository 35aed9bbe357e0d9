#include "reading/market_assembly.h"

#include <algorithm>

namespace itersolve {

std::uint64_t EntryLines::lineOf(std::size_t entry) const
{
    const auto after = std::upper_bound(
        breaks.begin(), breaks.end(), entry,
        [](std::size_t e, const std::pair<std::size_t, std::uint64_t>& b) { return e < b.first; });
    if (after == breaks.begin())
        return 0;
    const auto& [first, line] = *(after - 1);
    return line + (entry - first);
}

namespace {

bool isMirrored(MarketSymmetry symmetry) { return symmetry != MarketSymmetry::GENERAL; }

double mirrored(double value, MarketSymmetry symmetry)
{
    return symmetry == MarketSymmetry::SKEW_SYMMETRIC ? -value : value;
}

// Row offsets from each row's count of entries off the diagonal, the mirrored half's included.
std::vector<std::size_t> rowOffsets(const std::vector<MarketEntry>& entries, int n,
                                    MarketSymmetry symmetry)
{
    std::vector<std::size_t> start(static_cast<std::size_t>(n) + 1);
    for (const MarketEntry& entry : entries) {
        if (entry.row == entry.column)
            continue;
        ++start[entry.row + 1];
        if (isMirrored(symmetry))
            ++start[entry.column + 1];
    }
    for (int k = 0; k < n; ++k)
        start[k + 1] += start[k];
    return start;
}

// The first entry that gives a place another entry gave before it.
std::size_t secondEntryAt(const std::vector<MarketEntry>& entries, std::uint32_t row,
                          std::uint32_t column)
{
    bool seen = false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const MarketEntry& entry = entries[e];
        const bool there = (entry.row == row && entry.column == column) ||
                           (entry.row == column && entry.column == row);
        if (there && seen)
            return e;
        seen = seen || there;
    }
    return entries.size();
}

// Puts a row's entries in column order where the file did not; a stable sort, so that of two
// entries for one place the first stays first.
void sortRow(SparseMatrix& matrix, std::size_t from, std::size_t to)
{
    const auto columns = matrix.column.begin();
    if (std::is_sorted(columns + static_cast<std::ptrdiff_t>(from),
                       columns + static_cast<std::ptrdiff_t>(to)))
        return;
    std::vector<std::pair<std::uint32_t, double>> row;
    row.reserve(to - from);
    for (std::size_t e = from; e < to; ++e)
        row.emplace_back(matrix.column[e], matrix.value[e]);
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t e = from; e < to; ++e)
        std::tie(matrix.column[e], matrix.value[e]) = row[e - from];
}

// The column of a place given twice in row k, once the row is in column order.
std::optional<std::uint32_t> repeatedColumn(const SparseMatrix& matrix, int k)
{
    const auto begin = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k]);
    const auto end = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k + 1]);
    const auto repeated = std::adjacent_find(begin, end);
    if (repeated == end)
        return std::nullopt;
    return *repeated;
}

void reportSecondEntry(const std::vector<MarketEntry>& entries, std::uint32_t row,
                       std::uint32_t column, const EntryLines& entryLines, const MarketLines& lines,
                       const Console& console)
{
    const std::size_t second = secondEntryAt(entries, row, column);
    const MarketEntry& entry = entries[second];
    reportAtLine(lines, entryLines.lineOf(second), console,
                 "a second entry for (%u, %u): each place of the matrix is given once",
                 entry.row + 1, entry.column + 1);
}

} // namespace

std::optional<SparseMatrix> assembleRows(const std::vector<MarketEntry>& entries, int n,
                                         MarketSymmetry symmetry, const EntryLines& entryLines,
                                         const MarketLines& lines, const Console& console)
{
    SparseMatrix matrix;
    matrix.diagonal.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<bool> diagonalGiven(static_cast<std::size_t>(n));
    matrix.rowStart = rowOffsets(entries, n, symmetry);
    matrix.column.resize(matrix.rowStart[n]);
    matrix.value.resize(matrix.rowStart[n]);
    std::vector<std::size_t> next(matrix.rowStart.begin(), matrix.rowStart.end() - 1);
    for (const MarketEntry& entry : entries) {
        if (entry.row == entry.column) {
            if (diagonalGiven[entry.row]) {
                reportSecondEntry(entries, entry.row, entry.column, entryLines, lines, console);
                return std::nullopt;
            }
            diagonalGiven[entry.row] = true;
            matrix.diagonal[entry.row] = entry.value;
            continue;
        }
        const std::size_t place = next[entry.row]++;
        matrix.column[place] = entry.column;
        matrix.value[place] = entry.value;
        if (isMirrored(symmetry)) {
            const std::size_t mirror = next[entry.column]++;
            matrix.column[mirror] = entry.row;
            matrix.value[mirror] = mirrored(entry.value, symmetry);
        }
    }
    matrix.storedDiagonals =
        static_cast<std::size_t>(std::count(diagonalGiven.begin(), diagonalGiven.end(), true));
    matrix.upperStart.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        sortRow(matrix, matrix.rowStart[k], matrix.rowStart[k + 1]);
        if (const std::optional<std::uint32_t> column = repeatedColumn(matrix, k)) {
            reportSecondEntry(entries, static_cast<std::uint32_t>(k), *column, entryLines, lines,
                              console);
            return std::nullopt;
        }
        const auto begin = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k]);
        const auto end =
            matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k + 1]);
        matrix.upperStart[k] = static_cast<std::size_t>(
            std::upper_bound(begin, end, static_cast<std::uint32_t>(k)) - matrix.column.begin());
    }
    return matrix;
}

} // namespace itersolve

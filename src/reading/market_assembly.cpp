#include "reading/market_assembly.h"

#include "platform/fresh_pages.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace itersolve {

std::uint64_t EntryLines::lineOf(std::uint64_t entry) const
{
    const auto after =
        std::upper_bound(breaks.begin(), breaks.end(), entry,
                         [](std::uint64_t e, const std::pair<std::uint64_t, std::uint64_t>& b) {
                             return e < b.first;
                         });
    if (after == breaks.begin())
        return 0;
    const auto& [first, line] = *(after - 1);
    return line + (entry - first);
}

MatrixEntries::MatrixEntries(int n, std::uint64_t room)
    : diagonal(static_cast<std::size_t>(n), 0.0), diagonalGiven(static_cast<std::size_t>(n))
{
    row.reserve(room);
    column.reserve(room);
    value.reserve(room);
    offerHugePages(row.data(), row.capacity() * sizeof(std::uint32_t));
    offerHugePages(column.data(), column.capacity() * sizeof(std::uint32_t));
    offerHugePages(value.data(), value.capacity() * sizeof(double));
}

void MatrixEntries::take(std::uint32_t k, std::uint32_t j, double a, std::uint64_t line)
{
    lines.note(count, line);
    if (k == j) {
        if (diagonalGiven[k] && !secondDiagonal)
            secondDiagonal.emplace(k, line);
        diagonalGiven[k] = true;
        diagonal[k] = a;
        diagonalEntries.push_back(count);
    } else {
        row.push_back(k);
        column.push_back(j);
        value.push_back(a);
    }
    ++count;
}

namespace {

bool isMirrored(MarketSymmetry symmetry) { return symmetry != MarketSymmetry::GENERAL; }

// The other half of a symmetric or skew-symmetric matrix, after the half the file gave.
void addMirrors(MatrixEntries& entries, MarketSymmetry symmetry)
{
    const std::size_t given = entries.row.size();
    entries.row.reserve(2 * given);
    entries.column.reserve(2 * given);
    entries.value.reserve(2 * given);
    for (std::size_t e = 0; e < given; ++e) {
        const std::uint32_t k = entries.row[e];
        const std::uint32_t j = entries.column[e];
        const double a = entries.value[e];
        entries.row.push_back(j);
        entries.column.push_back(k);
        entries.value.push_back(symmetry == MarketSymmetry::SKEW_SYMMETRIC ? -a : a);
    }
}

std::vector<std::size_t> rowOffsets(const std::vector<std::uint32_t>& row, std::size_t n)
{
    std::vector<std::size_t> start(n + 1);
    for (const std::uint32_t k : row)
        ++start[k + 1];
    for (std::size_t k = 0; k < n; ++k)
        start[k + 1] += start[k];
    return start;
}

// Where each entry goes: after the entries of the rows above its own and after those of its row
// that came before it, so that a row keeps the order in which its entries came.
void toPlaces(std::vector<std::uint32_t>& row, const std::vector<std::size_t>& rowStart)
{
    std::vector<std::size_t> next(rowStart.begin(), rowStart.end() - 1);
    for (std::uint32_t& k : row)
        k = static_cast<std::uint32_t>(next[k]++);
}

// Moves every entry to its place, one cycle of the permutation at a time, and leaves in `place`
// the entry each place came to hold: what a diagnostic needs to find the line of an entry.
void moveToPlaces(std::vector<std::uint32_t>& place, std::vector<std::uint32_t>& column,
                  std::vector<double>& value)
{
    std::vector<bool> done(place.size());
    for (std::size_t start = 0; start < place.size(); ++start) {
        if (done[start])
            continue;
        std::uint32_t carriedColumn = column[start];
        double carriedValue = value[start];
        std::size_t from = start;
        std::size_t to = place[start];
        for (;;) {
            const std::size_t after = place[to];
            std::swap(carriedColumn, column[to]);
            std::swap(carriedValue, value[to]);
            place[to] = static_cast<std::uint32_t>(from);
            done[to] = true;
            if (to == start)
                break;
            from = to;
            to = after;
        }
    }
}

struct RowEntry {
    std::uint32_t column;
    std::uint32_t origin;
    double value;
};

// Puts the entries of [from, to) in column order, and of two for one place the earlier first.
void sortRow(std::vector<std::uint32_t>& column, std::vector<double>& value,
             std::vector<std::uint32_t>& origin, std::size_t from, std::size_t to,
             std::vector<RowEntry>& buffer)
{
    buffer.clear();
    for (std::size_t e = from; e < to; ++e)
        buffer.push_back({column[e], origin[e], value[e]});
    std::sort(buffer.begin(), buffer.end(), [](const RowEntry& a, const RowEntry& b) {
        return std::tie(a.column, a.origin) < std::tie(b.column, b.origin);
    });
    for (std::size_t e = from; e < to; ++e)
        std::tie(column[e], origin[e], value[e]) =
            std::tie(buffer[e - from].column, buffer[e - from].origin, buffer[e - from].value);
}

struct Repeat {
    std::uint32_t row;
    std::uint32_t column;
    std::uint32_t second; // the entry that gave the place a second time
};

// Every row in column order; the first place given twice, in the first row that has one.
std::optional<Repeat> sortRows(std::vector<std::uint32_t>& column, std::vector<double>& value,
                               std::vector<std::uint32_t>& origin,
                               const std::vector<std::size_t>& rowStart)
{
    std::vector<RowEntry> buffer;
    for (std::size_t k = 0; k + 1 < rowStart.size(); ++k) {
        const auto begin = column.begin() + static_cast<std::ptrdiff_t>(rowStart[k]);
        const auto end = column.begin() + static_cast<std::ptrdiff_t>(rowStart[k + 1]);
        if (std::adjacent_find(begin, end, std::greater_equal<>()) == end)
            continue;
        sortRow(column, value, origin, rowStart[k], rowStart[k + 1], buffer);
        const auto repeated = std::adjacent_find(begin, end);
        if (repeated != end)
            return Repeat{static_cast<std::uint32_t>(k), *repeated,
                          origin[static_cast<std::size_t>(repeated - column.begin()) + 1]};
    }
    return std::nullopt;
}

// The number of the file's entry that is the `offDiagonal`-th of those off the diagonal.
std::uint64_t entryNumber(std::uint64_t offDiagonal,
                          const std::vector<std::uint64_t>& diagonalEntries)
{
    // The entries off the diagonal before the j-th diagonal one: diagonalEntries[j] - j, which
    // never decreases.
    std::size_t low = 0;
    std::size_t high = diagonalEntries.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (diagonalEntries[middle] - middle <= offDiagonal)
            low = middle + 1;
        else
            high = middle;
    }
    return offDiagonal + low;
}

void reportSecondEntry(const MarketLines& lines, std::uint64_t line, std::uint32_t row,
                       std::uint32_t column, const Console& console)
{
    reportAtLine(lines, line, console,
                 "a second entry for (%u, %u): each place of the matrix is given once", row + 1,
                 column + 1);
}

void reportRepeat(const MatrixEntries& entries, const Repeat& repeat, std::size_t given,
                  MarketSymmetry symmetry, const MarketLines& lines, const Console& console)
{
    const std::uint64_t offDiagonal = repeat.second < given ? repeat.second : repeat.second - given;
    const std::uint64_t line =
        entries.lines.lineOf(entryNumber(offDiagonal, entries.diagonalEntries));
    // A mirrored matrix's file gives the place below the diagonal.
    if (isMirrored(symmetry))
        reportSecondEntry(lines, line, std::max(repeat.row, repeat.column),
                          std::min(repeat.row, repeat.column), console);
    else
        reportSecondEntry(lines, line, repeat.row, repeat.column, console);
}

std::vector<std::size_t> upperStarts(const SparseMatrix& matrix)
{
    std::vector<std::size_t> upper(matrix.diagonal.size());
    for (std::size_t k = 0; k < upper.size(); ++k) {
        const auto begin = matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k]);
        const auto end =
            matrix.column.begin() + static_cast<std::ptrdiff_t>(matrix.rowStart[k + 1]);
        upper[k] = static_cast<std::size_t>(
            std::upper_bound(begin, end, static_cast<std::uint32_t>(k)) - matrix.column.begin());
    }
    return upper;
}

} // namespace

std::optional<SparseMatrix> assembleRows(MatrixEntries&& entries, MarketSymmetry symmetry,
                                         const MarketLines& lines, const Console& console)
{
    if (entries.secondDiagonal) {
        const auto [k, line] = *entries.secondDiagonal;
        reportSecondEntry(lines, line, k, k, console);
        return std::nullopt;
    }
    const std::size_t given = entries.row.size();
    if (isMirrored(symmetry))
        addMirrors(entries, symmetry);
    SparseMatrix matrix;
    matrix.rowStart = rowOffsets(entries.row, entries.diagonal.size());
    // The rows' array becomes each entry's place, then each place's entry, where it came from.
    std::vector<std::uint32_t>& origin = entries.row;
    toPlaces(origin, matrix.rowStart);
    moveToPlaces(origin, entries.column, entries.value);
    if (const std::optional<Repeat> repeat =
            sortRows(entries.column, entries.value, origin, matrix.rowStart)) {
        reportRepeat(entries, *repeat, given, symmetry, lines, console);
        return std::nullopt;
    }
    std::vector<std::uint32_t>().swap(origin);
    matrix.storedDiagonals = static_cast<std::size_t>(
        std::count(entries.diagonalGiven.begin(), entries.diagonalGiven.end(), true));
    matrix.diagonal = std::move(entries.diagonal);
    matrix.column = std::move(entries.column);
    matrix.value = std::move(entries.value);
    matrix.upperStart = upperStarts(matrix);
    return matrix;
}

} // namespace itersolve

// The entries of a Matrix Market file, as read, put into compressed sparse rows: the other half
// of a symmetric matrix filled in, each row in column order, a second entry for a place found.
// The rows are built where the entries lie, so that the matrix never takes its room twice.
#pragma once

#include "reading/entry_sink.h"
#include "reading/market_banner.h"
#include "reading/market_lines.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace itersolve {

// The line of every entry, kept only where an entry's line is not the one after its
// predecessor's: an entry follows comments or blank lines seldom.
struct EntryLines {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> breaks; // (entry, its line)

    void note(std::uint64_t entry, std::uint64_t line)
    {
        if (breaks.empty() || breaks.back().second + (entry - breaks.back().first) != line)
            breaks.emplace_back(entry, line);
    }
    std::uint64_t lineOf(std::uint64_t entry) const;
};

// A matrix's entries in the file's order: the diagonal's in their place at once, the others in
// three arrays, of which the column and the value become the rows' own.
struct MatrixEntries final : EntrySink {
    MatrixEntries(int n, std::uint64_t room);
    void take(std::uint32_t row, std::uint32_t column, double value, std::uint64_t line) override;

    std::vector<std::uint32_t> row; // off the diagonal, like the two below
    std::vector<std::uint32_t> column;
    std::vector<double> value;
    std::vector<double> diagonal;
    std::vector<bool> diagonalGiven;
    std::vector<std::uint64_t> diagonalEntries; // the number of each entry on it, in the file
    std::optional<std::pair<std::uint32_t, std::uint64_t>> secondDiagonal; // the first: k, line
    std::uint64_t count = 0;                                               // of the entries taken
    EntryLines lines; // of every entry, by its number
};

std::optional<SparseMatrix> assembleRows(MatrixEntries&& entries, MarketSymmetry symmetry,
                                         const MarketLines& lines, const Console& console);

} // namespace itersolve

// The entries of a Matrix Market file, as read, put into compressed sparse rows: the other half
// of a symmetric matrix filled in, each row in column order, a second entry for a place found.
#pragma once

#include "reading/market_banner.h"
#include "reading/market_lines.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace itersolve {

struct MarketEntry {
    std::uint32_t row;
    std::uint32_t column;
    double value;
};

// The line of every entry, kept only where an entry's line is not the one after its
// predecessor's: an entry follows comments or blank lines seldom.
struct EntryLines {
    std::vector<std::pair<std::size_t, std::uint64_t>> breaks; // (entry, its line)

    void note(std::size_t entry, std::uint64_t line)
    {
        if (breaks.empty() || breaks.back().second + (entry - breaks.back().first) != line)
            breaks.emplace_back(entry, line);
    }
    std::uint64_t lineOf(std::size_t entry) const;
};

std::optional<SparseMatrix> assembleRows(const std::vector<MarketEntry>& entries, int n,
                                         MarketSymmetry symmetry, const EntryLines& entryLines,
                                         const MarketLines& lines, const Console& console);

} // namespace itersolve

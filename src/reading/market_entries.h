// A Matrix Market file past its banner: the size line, checked against the memory budget and the
// file's length before anything is allocated, and the entries, taken into compressed sparse rows.
#pragma once

#include "reading/entry_sink.h"
#include "reading/market_banner.h"
#include "reading/market_lines.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace itersolve {

struct MarketSize {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t entries = 0; // the lines of entries that follow (an array's: its values)
    std::uint64_t line = 0;    // of the size line
    // The three as the size line writes them, for the diagnostics (past 64 bits, the numbers
    // above are the largest there is).
    std::string rowsQuoted = "0";
    std::string columnsQuoted = "0";
    std::string entriesQuoted = "0";
};

std::optional<MarketSize> readSize(MarketLines& lines, const MarketBanner& banner,
                                   const Console& console);

// Whether the size is that of a system the budget and the file's length (where it is known)
// can hold; a diagnostic where not.
bool checkSize(const MarketSize& size, const MarketBanner& banner,
               std::optional<std::uint64_t> bytesLeft, std::uint64_t budget, const Console& console,
               const MarketLines& lines);

// The entries in the file's order: a coordinate file's as they come, an array's column by column
// (a symmetric one's from the diagonal down, a skew-symmetric one's from below it).
bool readAllEntries(MarketLines& lines, const MarketBanner& banner, const MarketSize& size,
                    EntrySink& entries, const Console& console);

std::optional<SparseMatrix> readEntries(MarketLines& lines, const MarketBanner& banner,
                                        const MarketSize& size,
                                        std::optional<std::uint64_t> bytesLeft,
                                        const Console& console);

} // namespace itersolve

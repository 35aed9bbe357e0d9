#include "reading/matrix_market.h"

#include "reading/market_banner.h"
#include "reading/market_entries.h"

namespace itersolve {

bool looksLikeMatrixMarket(FileText& text) { return peekChar(text) == '%'; }

std::optional<SparseMatrix> readMatrixMarket(FileText& text, std::uint64_t budget,
                                             const Console& console)
{
    MarketLines lines{text};
    const std::optional<MarketBanner> banner = readBanner(lines, console);
    if (!banner)
        return std::nullopt;
    const std::optional<MarketSize> size = readSize(lines, *banner, console);
    // A compressed file's length says nothing of its text's: its size line is held to the
    // budget alone (bytesLeft then bounds the room by what the budget lets the text hold).
    const std::optional<std::uint64_t> fileLeft = text.compressed ? std::nullopt : bytesLeft(text);
    if (!size || !checkSize(*size, *banner, fileLeft, budget, console, lines))
        return std::nullopt;
    return readEntries(lines, *banner, *size, bytesLeft(text), console);
}

} // namespace itersolve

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
    if (!size || !checkSize(*size, *banner, bytesLeft(text), budget, console, lines))
        return std::nullopt;
    return readEntries(lines, *banner, *size, bytesLeft(text), console);
}

} // namespace itersolve

// The first line of a Matrix Market file: what its values are and how they are laid out.
#pragma once

#include "reading/market_lines.h"

#include <optional>

namespace itersolve {

// What the banner says of the values' layout.
enum class MarketFormat { COORDINATE, ARRAY };
enum class MarketSymmetry { GENERAL, SYMMETRIC, SKEW_SYMMETRIC };

struct MarketBanner {
    MarketFormat format;
    MarketSymmetry symmetry;
};

// The banner's words, checked; a diagnostic where they are not those of a matrix the program
// can read.
std::optional<MarketBanner> readBanner(MarketLines& lines, const Console& console);

} // namespace itersolve

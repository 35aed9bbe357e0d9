// Words whose bytes stand for characters in memory's order. The fast reading and writing of
// numbers put a text's first character in a word's lowest byte, as a little-endian processor
// loads it; on a big-endian one the word is turned around where it is loaded or stored.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace itersolve {

// The word whose lowest byte is the first of the `Word`-sized bytes at p.
template <typename Word> Word loadInTextOrder(const char* p)
{
    Word word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    return word;
}

// Stores the word's bytes at out, its lowest byte first.
template <typename Word> void storeInTextOrder(char* out, Word word)
{
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    std::memcpy(out, &word, sizeof word);
}

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a processor of either byte order");

} // namespace itersolve

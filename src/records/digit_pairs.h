// The text of every two-digit number, "00" to "99": the printers write two digits at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace itersolve {

inline constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The text of `pair` (0 to 99) as a word whose lower byte is the tens, its first character.
constexpr std::uint16_t pairText(std::size_t pair)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(DIGIT_PAIRS[2 * pair]) |
                                      static_cast<unsigned char>(DIGIT_PAIRS[2 * pair + 1]) << 8);
}

} // namespace itersolve

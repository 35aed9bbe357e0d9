// Eight characters of a text as one word, its first character in the lowest byte, and the
// decimal digits among them counted and converted at once.
#pragma once

#include "platform/byte_order.h"

#include <bit>
#include <cstdint>

namespace itersolve {

inline std::uint64_t eightBytes(const char* p) { return loadInTextOrder<std::uint64_t>(p); }

inline bool allDigits(std::uint64_t bytes)
{
    return (bytes & (bytes + 0x0606'0606'0606'0606u) & 0xf0f0'f0f0'f0f0'f0f0u) ==
           0x3030'3030'3030'3030u;
}

// How many of the eight characters, from the first on, are decimal digits. No byte's sum
// carries into the next one: each adds 6 to a low nibble alone.
inline int leadingDigits(std::uint64_t bytes)
{
    const std::uint64_t offDigits = bytes ^ 0x3030'3030'3030'3030u;
    const std::uint64_t notDigit =
        (offDigits | ((offDigits & 0x0f0f'0f0f'0f0f'0f0fu) + 0x0606'0606'0606'0606u)) &
        0xf0f0'f0f0'f0f0'f0f0u;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of eight digits, the first one in the lowest byte.
inline std::uint64_t eightDigitsValue(std::uint64_t bytes)
{
    bytes -= 0x3030'3030'3030'3030u;
    bytes = bytes * 10 + (bytes >> 8); // pairs
    return ((bytes & 0x0000'00ff'0000'00ffu) * 0x000f'4240'0000'0064u +
            ((bytes >> 16) & 0x0000'00ff'0000'00ffu) * 0x0000'2710'0000'0001u) >>
           32;
}

// The value of the first `count` characters, 1 to 8 digits: the others give way to leading
// zeros.
inline std::uint64_t leadingDigitsValue(std::uint64_t bytes, int count)
{
    const int zeros = 8 - count;
    const std::uint64_t shifted = zeros == 0 ? bytes : bytes << (8 * zeros);
    const std::uint64_t zeroBytes = zeros == 0 ? 0 : 0x3030'3030'3030'3030u >> (8 * count);
    return eightDigitsValue(shifted | zeroBytes);
}

} // namespace itersolve

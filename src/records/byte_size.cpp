/*
 * Divides by 1024 until the amount falls below it or the units run out.
 */
#include "records/byte_size.h"

#include <cstdio>

namespace itersolve {

std::string byteSize(std::uint64_t bytes)
{
    constexpr const char* UNITS[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double amount = static_cast<double>(bytes);
    int unit = 0;
    // 64000 is divided once, giving "62.5 KiB"; stopping at 6, the index of "EiB", keeps
    // UNITS[unit] in range.
    while (amount >= 1024 && unit < 6) {
        amount /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", amount, UNITS[unit]);
    return text;
}

} // namespace itersolve

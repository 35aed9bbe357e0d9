// Amounts of memory as the program's messages give them.
#pragma once

#include <cstdint>
#include <string>

namespace itersolve {

// "812 bytes", "62.5 KiB", "3.5 GiB": powers of 1024, one decimal past the bytes.
std::string byteSize(std::uint64_t bytes);

} // namespace itersolve

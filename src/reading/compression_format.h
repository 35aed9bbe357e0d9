// The compressed forms a file may come in, told apart by their first bytes, whatever the name.
#pragma once

#include <cstddef>
#include <string_view>

namespace itersolve {

enum class Compression { NONE, GZIP, XZ, BZIP2 };

// The most bytes that compressionOf looks at.
inline constexpr std::size_t LONGEST_MAGIC = 6;

// The form whose magic bytes begin `start` (NONE for text, and for a start too short to tell).
Compression compressionOf(std::string_view start);

// Whether `start`, shorter than LONGEST_MAGIC, could still grow into some form's magic bytes.
bool mayBeginMagic(std::string_view start);

// "gzip", "xz", "bzip2".
const char* compressionName(Compression format);

// The library that decodes the form ("zlib", "liblzma", "libbz2").
const char* decoderLibrary(Compression format);

} // namespace itersolve

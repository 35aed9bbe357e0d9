#include "reading/compression_format.h"

#include <array>

namespace itersolve {

namespace {

struct Magic {
    Compression format;
    std::string_view bytes;
};

// bzip2's "BZh" is followed by its block size, a digit 1 to 9, which compressionOf checks apart.
constexpr std::array<Magic, 3> MAGICS = {{
    {Compression::GZIP, std::string_view("\x1f\x8b", 2)},
    {Compression::XZ, std::string_view("\xfd"
                                       "7zXZ\0",
                                       6)},
    {Compression::BZIP2, "BZh"},
}};

bool isBlockSizeDigit(char c) { return c >= '1' && c <= '9'; }

} // namespace

Compression compressionOf(std::string_view start)
{
    for (const Magic& magic : MAGICS) {
        if (!start.starts_with(magic.bytes))
            continue;
        if (magic.format != Compression::BZIP2)
            return magic.format;
        if (start.size() > magic.bytes.size() && isBlockSizeDigit(start[magic.bytes.size()]))
            return magic.format;
    }
    return Compression::NONE;
}

bool mayBeginMagic(std::string_view start)
{
    for (const Magic& magic : MAGICS)
        if (magic.bytes.starts_with(start) || start.starts_with(magic.bytes))
            return true;
    return false;
}

const char* compressionName(Compression format)
{
    switch (format) {
    case Compression::GZIP:
        return "gzip";
    case Compression::XZ:
        return "xz";
    case Compression::BZIP2:
        return "bzip2";
    case Compression::NONE:
        break;
    }
    return "none";
}

const char* decoderLibrary(Compression format)
{
    switch (format) {
    case Compression::GZIP:
        return "zlib";
    case Compression::XZ:
        return "liblzma";
    case Compression::BZIP2:
        return "libbz2";
    case Compression::NONE:
        break;
    }
    return "none";
}

} // namespace itersolve

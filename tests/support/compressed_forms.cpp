/*
 * Compresses a whole text in memory, with one encoder for each form. packed picks the encoder;
 * each one sizes its output for the worst case, compresses in a single pass and cuts the result to
 * the bytes written. An encoder is compiled only where its library's macro is defined, and an
 * error from the library gives the same empty answer as a build without it.
 */
#include "support/compressed_forms.h"

#ifdef ITERSOLVE_WITH_ZLIB
#include <zlib.h>
#endif
#ifdef ITERSOLVE_WITH_LZMA
#include <lzma.h>
#endif
#ifdef ITERSOLVE_WITH_BZIP2
#include <bzlib.h>
#endif

#include <cstdint>
#include <vector>

PackingName nameOf(Packing packing)
{
    switch (packing) {
    case Packing::GZIP:
        return {"gzip", ".gz", "zlib (Debian: zlib1g-dev)"};
    case Packing::XZ:
        return {"xz", ".xz", "liblzma (Debian: liblzma-dev)"};
    case Packing::BZIP2:
        return {"bzip2", ".bz2", "libbz2 (Debian: libbz2-dev)"};
    }
    return {"", "", ""};
}

namespace {

#ifdef ITERSOLVE_WITH_ZLIB
std::optional<std::string> gzipped(const std::string& text)
{
    z_stream stream{};
    // 16 + MAX_WBITS: the gzip wrapper, as gzip writes it.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // The bound is taken from the initialised stream; with that much room the single Z_FINISH call
    // below can end the stream.
    std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(text.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    // Comes before the status check, so that the stream's memory is freed on failure too.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}
#endif

#ifdef ITERSOLVE_WITH_LZMA
std::optional<std::string> xzPacked(const std::string& text)
{
    std::vector<std::uint8_t> out(lzma_stream_buffer_bound(text.size()));
    // The encoder writes from this offset and moves it past the last byte, so it ends as the
    // compressed length.
    std::size_t size = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                out.data(), &size, out.size()) != LZMA_OK)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}
#endif

#ifdef ITERSOLVE_WITH_BZIP2
std::optional<std::string> bzip2Packed(const std::string& text)
{
    // Room for text that bzip2 makes larger: 1000 bytes get 1000 + 10 + 600 = 1610.
    std::vector<char> out(text.size() + text.size() / 100 + 600);
    // The buffer's room going in, the compressed length coming out.
    auto size = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                 static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK)
        return std::nullopt;
    return std::string(out.data(), size);
}
#endif

} // namespace

std::optional<std::string> packed(Packing packing, const std::string& text)
{
    switch (packing) {
    case Packing::GZIP:
#ifdef ITERSOLVE_WITH_ZLIB
        return gzipped(text);
#endif
        break;
    case Packing::XZ:
#ifdef ITERSOLVE_WITH_LZMA
        return xzPacked(text);
#endif
        break;
    case Packing::BZIP2:
#ifdef ITERSOLVE_WITH_BZIP2
        return bzip2Packed(text);
#endif
        break;
    }
    (void)text;
    return std::nullopt;
}

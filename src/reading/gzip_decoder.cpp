#include "reading/gzip_decoder.h"

#ifdef ITERSOLVE_WITH_ZLIB
#include <algorithm>
#include <climits>
#include <zlib.h>
#endif

namespace itersolve {

#ifdef ITERSOLVE_WITH_ZLIB

namespace {

// zlib counts in unsigned ints: a span is handed over in pieces of at most that.
uInt pieceOf(std::ptrdiff_t size)
{
    return static_cast<uInt>(std::min<std::ptrdiff_t>(size, UINT_MAX));
}

class GzipDecoder final : public StreamDecoder {
  public:
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data, its check verified.
    GzipDecoder() : ready(inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK) {}
    ~GzipDecoder() override { inflateEnd(&stream); }

    DecodeStep decode(DecodeSpans& spans) override
    {
        if (!ready)
            return DecodeStep::NO_MEMORY;
        // zlib's interface predates const; it never writes through next_in.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(spans.from));
        stream.avail_in = pieceOf(spans.fromEnd - spans.from);
        stream.next_out = reinterpret_cast<Bytef*>(spans.into);
        stream.avail_out = pieceOf(spans.intoEnd - spans.into);
        const int status = inflate(&stream, Z_NO_FLUSH);
        spans.from = reinterpret_cast<const char*>(stream.next_in);
        spans.into = reinterpret_cast<char*>(stream.next_out);
        switch (status) {
        case Z_OK:
        case Z_BUF_ERROR: // no progress possible: the input or the room is used up
            return DecodeStep::GOING;
        case Z_STREAM_END:
            return DecodeStep::STREAM_END;
        case Z_MEM_ERROR:
            return DecodeStep::NO_MEMORY;
        default:
            return DecodeStep::CORRUPT;
        }
    }

    DecodeStep restart() override
    {
        return inflateReset(&stream) == Z_OK ? DecodeStep::GOING : DecodeStep::CORRUPT;
    }

  private:
    z_stream stream{};
    bool ready;
};

} // namespace

std::unique_ptr<StreamDecoder> makeGzipDecoder() { return std::make_unique<GzipDecoder>(); }

#else

std::unique_ptr<StreamDecoder> makeGzipDecoder() { return nullptr; }

#endif

} // namespace itersolve

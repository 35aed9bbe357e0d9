#include "reading/bzip2_decoder.h"

#ifdef ITERSOLVE_WITH_BZIP2
#include <algorithm>
#include <bzlib.h>
#include <climits>
#endif

namespace itersolve {

#ifdef ITERSOLVE_WITH_BZIP2

namespace {

// libbz2 counts in unsigned ints: a span is handed over in pieces of at most that.
unsigned pieceOf(std::ptrdiff_t size)
{
    return static_cast<unsigned>(std::min<std::ptrdiff_t>(size, UINT_MAX));
}

class Bzip2Decoder final : public StreamDecoder {
  public:
    Bzip2Decoder() { begin(); }
    ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream); }

    DecodeStep decode(DecodeSpans& spans) override
    {
        if (!ready)
            return DecodeStep::NO_MEMORY;
        // libbz2's interface predates const; it never writes through next_in.
        stream.next_in = const_cast<char*>(spans.from);
        stream.avail_in = pieceOf(spans.fromEnd - spans.from);
        stream.next_out = spans.into;
        stream.avail_out = pieceOf(spans.intoEnd - spans.into);
        const int status = BZ2_bzDecompress(&stream);
        spans.from = stream.next_in;
        spans.into = stream.next_out;
        switch (status) {
        case BZ_OK:
            return DecodeStep::GOING;
        case BZ_STREAM_END:
            return DecodeStep::STREAM_END;
        case BZ_MEM_ERROR:
            return DecodeStep::NO_MEMORY;
        default:
            return DecodeStep::CORRUPT;
        }
    }

    // A stream once ended takes no more input: the next one needs a decoder of its own.
    DecodeStep restart() override
    {
        BZ2_bzDecompressEnd(&stream);
        stream = bz_stream{};
        begin();
        return ready ? DecodeStep::GOING : DecodeStep::NO_MEMORY;
    }

  private:
    void begin() { ready = BZ2_bzDecompressInit(&stream, 0, 0) == BZ_OK; }

    bz_stream stream{};
    bool ready = false;
};

} // namespace

std::unique_ptr<StreamDecoder> makeBzip2Decoder() { return std::make_unique<Bzip2Decoder>(); }

#else

std::unique_ptr<StreamDecoder> makeBzip2Decoder() { return nullptr; }

#endif

} // namespace itersolve

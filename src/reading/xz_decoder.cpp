#include "reading/xz_decoder.h"

#ifdef ITERSOLVE_WITH_LZMA
#include <cstdint>
#include <lzma.h>
#endif

namespace itersolve {

#ifdef ITERSOLVE_WITH_LZMA

namespace {

class XzDecoder final : public StreamDecoder {
  public:
    XzDecoder() { begin(); }
    ~XzDecoder() override { lzma_end(&stream); }

    DecodeStep decode(DecodeSpans& spans) override
    {
        if (!ready)
            return DecodeStep::NO_MEMORY;
        stream.next_in = reinterpret_cast<const std::uint8_t*>(spans.from);
        stream.avail_in = static_cast<std::size_t>(spans.fromEnd - spans.from);
        stream.next_out = reinterpret_cast<std::uint8_t*>(spans.into);
        stream.avail_out = static_cast<std::size_t>(spans.intoEnd - spans.into);
        // With no input left the stream must be told that the file ends here, to find out
        // whether it ended whole.
        const lzma_ret status =
            lzma_code(&stream, spans.from == spans.fromEnd ? LZMA_FINISH : LZMA_RUN);
        spans.from = reinterpret_cast<const char*>(stream.next_in);
        spans.into = reinterpret_cast<char*>(stream.next_out);
        switch (status) {
        case LZMA_OK:
        case LZMA_BUF_ERROR:
            return DecodeStep::GOING;
        case LZMA_STREAM_END:
            return DecodeStep::STREAM_END;
        case LZMA_MEM_ERROR:
            return DecodeStep::NO_MEMORY;
        default:
            return DecodeStep::CORRUPT;
        }
    }

    // The decoder takes a file of several streams (and their padding) by itself.
    DecodeStep restart() override
    {
        lzma_end(&stream);
        stream = LZMA_STREAM_INIT;
        begin();
        return ready ? DecodeStep::GOING : DecodeStep::NO_MEMORY;
    }

  private:
    // No limit of the decoder's own memory: the dictionary an xz file can ask for is at most
    // 4 GiB by the format, and the library refuses what it cannot allocate.
    void begin() { ready = lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK; }

    lzma_stream stream = LZMA_STREAM_INIT;
    bool ready = false;
};

} // namespace

std::unique_ptr<StreamDecoder> makeXzDecoder() { return std::make_unique<XzDecoder>(); }

#else

std::unique_ptr<StreamDecoder> makeXzDecoder() { return nullptr; }

#endif

} // namespace itersolve

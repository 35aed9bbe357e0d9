#include "reading/decoded_text.h"

#include "reading/bzip2_decoder.h"
#include "reading/compression_format.h"
#include "reading/gzip_decoder.h"
#include "reading/number_scan.h"
#include "reading/xz_decoder.h"

#include <cerrno>
#include <string>

namespace itersolve {

namespace {

// The first bytes, as many as it takes to tell the form: a text that can begin no magic costs
// no read beyond the first (a terminal's first line is not waited for).
std::string_view startOf(FileText& text)
{
    std::string_view start = lookAhead(text, 1);
    while (start.size() < LONGEST_MAGIC && compressionOf(start) == Compression::NONE &&
           mayBeginMagic(start)) {
        const std::string_view longer = lookAhead(text, start.size() + 1);
        if (longer.size() == start.size())
            break;
        start = longer;
    }
    return start;
}

// The decoder of `format`, or none where this build has no library for it.
std::unique_ptr<StreamDecoder> makeDecoder(Compression format)
{
    switch (format) {
    case Compression::GZIP:
        return makeGzipDecoder();
    case Compression::XZ:
        return makeXzDecoder();
    case Compression::BZIP2:
        return makeBzip2Decoder();
    case Compression::NONE:
        break;
    }
    return nullptr;
}

void endAsFailedRead(FileText& text, std::string defect)
{
    text.defect = std::move(defect);
    text.readError = EIO;
    text.pos = text.end;
    text.atEnd = true;
}

} // namespace

void decodeIfCompressed(FileText& text, std::uint64_t budget)
{
    const std::string_view start = startOf(text);
    const Compression format = compressionOf(start);
    if (format == Compression::NONE || text.readError != 0)
        return;
    std::unique_ptr<StreamDecoder> decoder = makeDecoder(format);
    if (!decoder) {
        endAsFailedRead(text, std::string("it is compressed with ") + compressionName(format) +
                                  ", which this build does not read (it was built without " +
                                  decoderLibrary(format) + ")");
        return;
    }
    const std::string_view firstBytes(text.bytes.data() + text.pos, text.end - text.pos);
    text.compressed = std::make_unique<CompressedInput>(fileno(text.file), format,
                                                        std::move(decoder), firstBytes, budget);
    text.pos = text.end;
    text.atEnd = false;
}

} // namespace itersolve

namespace itersolve {

bool decodedWhole(FileText& text)
{
    if (text.compressed)
        while (text.readError == 0 && peekChar(text) != END_OF_TEXT)
            text.pos = text.end;
    return text.readError == 0;
}

} // namespace itersolve

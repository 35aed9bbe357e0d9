// A decoder of one compressed form, fed its input a piece at a time: the step that each library
// (zlib, liblzma, libbz2) takes behind one interface.
#pragma once

namespace itersolve {

enum class DecodeStep {
    GOING,      // the input or the room ran out: give more, or take what was written
    STREAM_END, // a whole stream is decoded; another may follow it in the file
    CORRUPT,    // the data is not of the form
    NO_MEMORY,  // the library could not get the memory it needs
};

// The bytes in [from, fromEnd) to decode into [into, intoEnd); each pointer is moved past what
// the step took or wrote.
struct DecodeSpans {
    const char* from;
    const char* fromEnd;
    char* into;
    char* intoEnd;
};

class StreamDecoder {
  public:
    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;
    virtual ~StreamDecoder() = default;

    virtual DecodeStep decode(DecodeSpans& spans) = 0;
    // Readies the decoder for a further stream (a file of several, as `cat a.gz b.gz` makes).
    virtual DecodeStep restart() = 0;
};

} // namespace itersolve

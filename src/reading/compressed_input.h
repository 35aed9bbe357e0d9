// The decoded text of a compressed file, as its reader asks for it. A regular file is decoded
// a block ahead on a thread of its own, so that decoding and reading overlap; a pipe or a
// terminal on the reader's thread, as its bytes arrive.
#pragma once

#include "platform/retried_io.h"
#include "reading/compression_format.h"
#include "reading/stream_decoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace itersolve {

// Why a compressed file gives nothing more before its end.
struct DecodeFailure {
    Errno readError = 0; // of a read of the file that failed
    std::string defect;  // of the data, where no read failed: what is wrong with it
};

class CompressedInput {
  public:
    // Decodes the file behind `fd`, of which `firstBytes` are read already. More than `budget`
    // decoded bytes are refused as a defect: a small file may decode to any size.
    CompressedInput(int fd, Compression format, std::unique_ptr<StreamDecoder> decoder,
                    std::string_view firstBytes, std::uint64_t budget);
    CompressedInput(const CompressedInput&) = delete;
    CompressedInput& operator=(const CompressedInput&) = delete;
    ~CompressedInput();

    // Up to `size` decoded bytes into `into`; 0 at the end, or where decoding failed (failure()).
    std::size_t read(char* into, std::size_t size);
    const DecodeFailure& failure() const { return failed; }
    // The decoded bytes that the budget leaves to come.
    std::uint64_t bytesAllowed() const { return handedOver < budget ? budget - handedOver : 0; }

  private:
    struct Block {
        std::vector<char> bytes;
        std::size_t size = 0;
        std::size_t pos = 0;
    };

    std::size_t decodeInto(char* into, std::size_t size);
    void judgeStep(DecodeStep step, std::size_t written);
    bool refill();
    void fail(DecodeFailure failure);
    void decodeAhead();
    bool nextBlock();

    int fd;
    Compression format;
    std::unique_ptr<StreamDecoder> decoder;
    std::vector<char> input;
    std::size_t inputPos = 0;
    std::size_t inputEnd = 0;
    bool inputEnded = false;
    bool streamEnded = false;
    bool finished = false; // no more to decode: the end, or a failure
    std::uint64_t budget;
    std::uint64_t decoded = 0;
    std::uint64_t handedOver = 0;
    DecodeFailure failed;

    // Decoding ahead: blocks pass from the decoding thread to the reader and back.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> ready;
    std::vector<Block> spare;
    Block current;
    bool aheadDone = false;
    bool stopping = false;
    std::thread ahead;
};

} // namespace itersolve

#include "reading/compressed_input.h"

#include "records/byte_size.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace itersolve {

namespace {

// The compressed bytes read at a time, and the decoded bytes a block holds: a few blocks in
// flight keep the decoding thread ahead of the reader without holding much memory.
constexpr std::size_t INPUT_SIZE = std::size_t{1} << 18;
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;
constexpr int BLOCKS = 3;

bool isRegularFile(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

std::string dataDefect(Compression format, const char* what)
{
    return std::string("the ") + compressionName(format) + " data " + what;
}

// The decoder's own memory, which no budget bounds: a library that cannot get it says so.
constexpr const char* NO_DECODER_MEMORY = "not enough memory to decode the file";

} // namespace

CompressedInput::CompressedInput(int fd, Compression format, std::unique_ptr<StreamDecoder> decoder,
                                 std::string_view firstBytes, std::uint64_t budget)
    : fd(fd), format(format), decoder(std::move(decoder)),
      input(std::max(INPUT_SIZE, firstBytes.size())), inputEnd(firstBytes.size()), budget(budget)
{
    std::copy(firstBytes.begin(), firstBytes.end(), input.begin());
    // A pipe may stay open without giving more; a thread blocked on it could not be stopped.
    if (!isRegularFile(fd))
        return;
    for (int k = 0; k < BLOCKS; ++k)
        spare.push_back(Block{std::vector<char>(BLOCK_SIZE)});
    ahead = std::thread([this] { decodeAhead(); });
}

CompressedInput::~CompressedInput()
{
    if (!ahead.joinable())
        return;
    {
        const std::scoped_lock guard(lock);
        stopping = true;
    }
    changed.notify_all();
    ahead.join();
}

void CompressedInput::fail(DecodeFailure failure)
{
    failed = std::move(failure);
    finished = true;
}

// Reads the next piece of the compressed file; false where the read failed.
bool CompressedInput::refill()
{
    const SystemAnswer<std::size_t> got = readRetrying(fd, input.data(), input.size());
    if (got.error != 0) {
        fail({got.error, {}});
        return false;
    }
    inputPos = 0;
    inputEnd = got.value;
    inputEnded = got.value == 0;
    return true;
}

// Decodes into [into, into + size) until it is full, the file is decoded, or decoding fails;
// what has been decoded comes back as soon as the input at hand is used up, so that a pipe's
// text is read as it arrives.
std::size_t CompressedInput::decodeInto(char* into, std::size_t size)
{
    char* out = into;
    char* const end = into + size;
    while (out < end && !finished) {
        if (inputPos == inputEnd && !inputEnded) {
            if (out > into || !refill())
                break;
            continue;
        }
        if (streamEnded) {
            // Past a whole stream: the file ends here, or another stream follows.
            if (inputPos == inputEnd) {
                finished = true;
                break;
            }
            if (decoder->restart() != DecodeStep::GOING) {
                fail({0, NO_DECODER_MEMORY});
                break;
            }
            streamEnded = false;
        }
        DecodeSpans spans{input.data() + inputPos, input.data() + inputEnd, out, end};
        const DecodeStep step = decoder->decode(spans);
        inputPos = static_cast<std::size_t>(spans.from - input.data());
        const auto written = static_cast<std::size_t>(spans.into - out);
        out = spans.into;
        judgeStep(step, written);
    }
    return static_cast<std::size_t>(out - into);
}

// What a step of the decoder tells of the file, once its `written` bytes are counted: a whole
// stream, or a failure (the budget passed, the data not of the form, the file ended inside a
// stream), or nothing yet.
void CompressedInput::judgeStep(DecodeStep step, std::size_t written)
{
    decoded += written;
    if (decoded > budget)
        fail({0, "it decodes to more than the memory budget of " + byteSize(budget) +
                     " (--max-memory)"});
    else if (step == DecodeStep::STREAM_END)
        streamEnded = true;
    else if (step == DecodeStep::CORRUPT)
        fail({0, dataDefect(format, "is corrupt")});
    else if (step == DecodeStep::NO_MEMORY)
        fail({0, NO_DECODER_MEMORY});
    else if (inputEnded && inputPos == inputEnd && written == 0)
        fail({0, dataDefect(format, "is cut short")});
}

// The decoding thread: fills each spare block and hands it over, until the end, a failure, or
// the reader has no more use for it.
void CompressedInput::decodeAhead()
{
    while (true) {
        Block block;
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return stopping || !spare.empty(); });
            if (stopping)
                return;
            block = std::move(spare.back());
            spare.pop_back();
        }
        block.size = decodeInto(block.bytes.data(), block.bytes.size());
        block.pos = 0;
        {
            const std::scoped_lock guard(lock);
            ready.push_back(std::move(block));
            aheadDone = finished;
        }
        changed.notify_all();
        if (finished)
            return;
    }
}

// Takes the next decoded block as the current one, giving the used one back; false at the end.
bool CompressedInput::nextBlock()
{
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return !ready.empty() || aheadDone; });
    if (ready.empty())
        return false;
    if (!current.bytes.empty())
        spare.push_back(std::move(current));
    current = std::move(ready.front());
    ready.pop_front();
    guard.unlock();
    changed.notify_all();
    return true;
}

std::size_t CompressedInput::read(char* into, std::size_t size)
{
    std::size_t given = 0;
    if (!ahead.joinable()) {
        given = decodeInto(into, size);
    } else {
        while (current.pos == current.size)
            if (!nextBlock())
                return 0;
        given = std::min(size, current.size - current.pos);
        std::memcpy(into, current.bytes.data() + current.pos, given);
        current.pos += given;
    }
    handedOver += given;
    return given;
}

} // namespace itersolve

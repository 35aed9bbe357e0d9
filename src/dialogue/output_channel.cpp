#include "dialogue/output_channel.h"

#include "platform/retried_io.h"

#include <cerrno>

namespace itersolve {

namespace {

// Once a write has failed, the rest of the output is dropped. A closed pipe ends the process by
// SIGPIPE, as for any tool, unless the signal is ignored; then it is a failed write like any
// other.
ssize_t writeToSink(void* cookie, const char* data, std::size_t size)
{
    auto& sink = *static_cast<OutputChannel::Sink*>(cookie);
    if (sink.error == 0)
        sink.error = writeAll(sink.fd, data, size);
    return static_cast<ssize_t>(size);
}

} // namespace

OutputChannel::OutputChannel(int fd)
    : sink_(std::make_unique<Sink>(Sink{fd})),
      buffer_(std::make_unique_for_overwrite<char[]>(OUTPUT_BUFFER_SIZE))
{
    stream_ = fopencookie(sink_.get(), "w", {nullptr, writeToSink, nullptr, nullptr});
    // The C library heeds a buffer size only together with a buffer of the caller's; without
    // one it keeps its default of a few KiB. Should setvbuf fail, that default serves.
    if (stream_)
        std::setvbuf(stream_, buffer_.get(), _IOFBF, OUTPUT_BUFFER_SIZE);
}

OutputChannel::~OutputChannel()
{
    if (stream_)
        std::fclose(stream_);
}

std::FILE* OutputChannel::stream() const { return stream_ ? stream_ : stdout; }

const Errno* OutputChannel::errorState() const { return stream_ ? &sink_->error : nullptr; }

Errno OutputChannel::finish()
{
    if (!stream_) // no memory for a stream of our own: the C library's tells what failed
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : (errno ? errno : EIO);
    std::fflush(stream_);
    return sink_->error;
}

} // namespace itersolve

#include "output_channel.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Writes all of `data`, as a series of writes when the descriptor takes less at a time; a
// write interrupted by a signal is tried again. A closed pipe ends the process by SIGPIPE, as
// for any tool, unless the signal is ignored; then it is a failed write like any other.
ssize_t writeToSink(void* cookie, const char* data, std::size_t size)
{
    auto& sink = *static_cast<OutputChannel::Sink*>(cookie);
    for (std::size_t done = 0; done < size && sink.error == 0;) {
        const ssize_t written = write(sink.fd, data + done, size - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0) // a descriptor that takes nothing would be asked forever
            sink.error = EIO;
        else if (errno != EINTR)
            sink.error = errno;
    }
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

int OutputChannel::finish()
{
    if (!stream_) // no memory for a stream of our own: the C library's tells what failed
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : (errno ? errno : EIO);
    std::fflush(stream_);
    return sink_->error;
}

#include "dialogue/output_channel.h"

#include "platform/retried_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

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

// A pipe holds 64 KiB unless asked for more. A large system's text is formed faster than a
// reader wakes up to take it, and every time the pipe is full the program sleeps until the
// reader has made room: with room for a megabyte it writes on while the reader wakes. Only a
// pipe is widened, never narrowed, and where the system refuses it stays as it is.
void widenPipe(int fd)
{
    constexpr int PIPE_ROOM = 1 << 20;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    const int room = fcntl(fd, F_GETPIPE_SZ);
    if (room >= 0 && room < PIPE_ROOM)
        fcntl(fd, F_SETPIPE_SZ, PIPE_ROOM);
}

} // namespace

OutputChannel::OutputChannel(int fd)
    : sink_(std::make_unique<Sink>(Sink{fd})),
      buffer_(std::make_unique_for_overwrite<char[]>(OUTPUT_BUFFER_SIZE))
{
    widenPipe(fd);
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

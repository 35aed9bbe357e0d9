#include "dialogue/output_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace itersolve;

namespace {

// A socket that keeps the bounds of every write, so that the sizes of the writes the channel
// makes can be read back one by one, as they arrive.
class WriteRecorder {
  public:
    WriteRecorder()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0) {
            writeEnd_ = ends[0];
            readEnd_ = ends[1];
            reader_ = std::thread([this] { record(); });
        }
    }
    ~WriteRecorder()
    {
        closeWriteEnd();
        if (reader_.joinable())
            reader_.join();
        if (readEnd_ >= 0)
            close(readEnd_);
    }
    WriteRecorder(const WriteRecorder&) = delete;
    WriteRecorder& operator=(const WriteRecorder&) = delete;

    int writeEnd() const { return writeEnd_; }

    // The sizes of all writes, once the writing end is closed.
    std::vector<std::size_t> sizes()
    {
        closeWriteEnd();
        reader_.join();
        return sizes_;
    }

  private:
    void record()
    {
        std::vector<char> message(OUTPUT_BUFFER_SIZE + 1);
        ssize_t got = 0;
        while ((got = recv(readEnd_, message.data(), message.size(), 0)) > 0)
            sizes_.push_back(static_cast<std::size_t>(got));
    }
    void closeWriteEnd()
    {
        if (writeEnd_ >= 0)
            close(writeEnd_);
        writeEnd_ = -1;
    }

    int writeEnd_ = -1;
    int readEnd_ = -1;
    std::thread reader_;
    std::vector<std::size_t> sizes_;
};

// Writes `count` bytes in short pieces, as the printer writes a shown system.
void writeInPieces(std::FILE* stream, std::size_t count)
{
    const std::string piece(100, 'x');
    for (std::size_t done = 0; done < count; done += piece.size())
        std::fwrite(piece.data(), 1, std::min(piece.size(), count - done), stream);
}

TEST(OutputChannel, ALongTextGoesOutInWritesOfTheWholeBuffer)
{
    WriteRecorder recorder;
    ASSERT_GE(recorder.writeEnd(), 0);
    {
        OutputChannel out(recorder.writeEnd());
        writeInPieces(out.stream(), 3 * OUTPUT_BUFFER_SIZE + 700);
        EXPECT_EQ(out.finish(), 0);
    }
    const std::vector<std::size_t> expected = {OUTPUT_BUFFER_SIZE, OUTPUT_BUFFER_SIZE,
                                               OUTPUT_BUFFER_SIZE, 700};
    EXPECT_EQ(recorder.sizes(), expected);
}

TEST(OutputChannel, AFlushSendsWhatIsBufferedAsOneWrite)
{
    WriteRecorder recorder;
    ASSERT_GE(recorder.writeEnd(), 0);
    {
        OutputChannel out(recorder.writeEnd());
        writeInPieces(out.stream(), 7281); // an iterate of 501 values
        std::fflush(out.stream());
        writeInPieces(out.stream(), 12);
        EXPECT_EQ(out.finish(), 0);
    }
    EXPECT_EQ(recorder.sizes(), (std::vector<std::size_t>{7281, 12}));
}

TEST(OutputChannel, FinishAnswersTheErrorOfTheFirstWriteThatFailed)
{
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    {
        OutputChannel out(full);
        writeInPieces(out.stream(), OUTPUT_BUFFER_SIZE + 1);
        EXPECT_EQ(out.finish(), ENOSPC);
    }
    close(full);
}

// A full non-blocking pipe refuses a write (EAGAIN); once drained it would take the next one.
// The refused output is lost all the same, so the run must not end as if all went well.
TEST(OutputChannel, AFailedWriteIsNotForgottenByALaterOneThatSucceeds)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    std::vector<char> drained(1 << 20);
    {
        OutputChannel out(ends[1]);
        // Filled once the channel is made, since it widens a pipe it writes to.
        const std::string filler(4096, 'f');
        while (write(ends[1], filler.data(), filler.size()) > 0) {
        }
        writeInPieces(out.stream(), 100);
        std::fflush(out.stream());
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        while (read(ends[0], drained.data(), drained.size()) > 0) {
        }
        writeInPieces(out.stream(), 100);
        EXPECT_EQ(out.finish(), EAGAIN);
    }
    close(ends[0]);
    close(ends[1]);
}

// A pipe it writes to is widened to a megabyte where the system allows it, so that the writer
// does not wait for its reader every 64 KiB.
TEST(OutputChannel, WidensAPipeItWritesTo)
{
    constexpr int MEGABYTE = 1 << 20;
    int probe[2];
    ASSERT_EQ(pipe(probe), 0);
    const bool allowed = fcntl(probe[1], F_SETPIPE_SZ, MEGABYTE) == MEGABYTE;
    close(probe[0]);
    close(probe[1]);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int before = fcntl(ends[1], F_GETPIPE_SZ);
    {
        const OutputChannel out(ends[1]);
        if (allowed)
            EXPECT_EQ(fcntl(ends[1], F_GETPIPE_SZ), MEGABYTE);
        else
            EXPECT_EQ(fcntl(ends[1], F_GETPIPE_SZ), before);
    }
    close(ends[0]);
    close(ends[1]);
}

} // namespace

// Standard output as the program writes it: through a large buffer, so that the shown system
// goes out in a few large writes, and with the first write that failed remembered, so that a
// run whose output was lost cannot end as if all went well.
#pragma once

#include "platform/retried_io.h"

#include <cstddef>
#include <cstdio>
#include <memory>

namespace itersolve {

// Large enough that the shown system goes out in few writes, small enough to stay in the
// processor's cache and to cost few page faults in a fresh process.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} << 10;

class OutputChannel {
  public:
    // Writes to the descriptor `fd`, which stays open.
    explicit OutputChannel(int fd);
    ~OutputChannel();
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    std::FILE* stream() const;
    // Where the errno of the first write that failed is kept; none where the C library's own
    // stream serves.
    const Errno* errorState() const;

    // Writes out what is buffered and answers the errno of the first write that failed, or 0
    // when everything written so far has reached the descriptor.
    Errno finish();

    struct Sink {
        int fd;
        Errno error = 0; // once set, the rest of the output is dropped: it has nowhere to go
    };

  private:
    std::unique_ptr<Sink> sink_;     // the stream's cookie, so its address must not move
    std::unique_ptr<char[]> buffer_; // the stream's; it outlives the stream, which flushes it
    std::FILE* stream_ = nullptr;
};

} // namespace itersolve

// The system calls that a signal may interrupt, tried again until they are done, and the one
// way a failure of the system crosses a module boundary: its errno.
#pragma once

#include <cstddef>

namespace itersolve {

// The errno of a call that failed, or 0 when nothing failed.
using Errno = int;

// What a call gave when it worked, or why it did not.
template <typename Value> struct SystemAnswer {
    Value value{};
    Errno error = 0;

    explicit operator bool() const { return error == 0; }
};

// Writes every byte of `data` to `fd`, as a series of writes when the descriptor takes less at
// a time. Answers the errno of the write that failed (EIO for a descriptor that takes nothing,
// which would otherwise be asked forever), or 0.
Errno writeAll(int fd, const char* data, std::size_t size);

// read(2), tried again when a signal interrupts it: the count read (0 at the end), or the errno
// of the read that failed.
SystemAnswer<std::size_t> readRetrying(int fd, void* into, std::size_t size);

} // namespace itersolve

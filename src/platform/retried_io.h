// The system calls that a signal may interrupt, tried again until they are done.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace itersolve {

// Writes every byte of `data` to `fd`, as a series of writes when the descriptor takes less at
// a time. Answers 0, or the errno of the write that failed (EIO for a descriptor that takes
// nothing, which would otherwise be asked forever).
int writeAll(int fd, const char* data, std::size_t size);

// read(2), tried again when a signal interrupts it: the count read, 0 at the end, or -1 with
// errno telling what failed.
ssize_t readRetrying(int fd, void* into, std::size_t size);

} // namespace itersolve

/*
 * Loops around write and read that keep EINTR from the caller and return any other failure as its
 * errno.
 */
#include "platform/retried_io.h"

#include <cerrno>
#include <unistd.h>

namespace itersolve {

Errno writeAll(int fd, const char* data, std::size_t size)
{
    // After a short write, say 3 of 10 bytes, the next call offers the remaining 7.
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = write(fd, data + done, size - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

SystemAnswer<std::size_t> readRetrying(int fd, void* into, std::size_t size)
{
    // EINTR means nothing was transferred yet, so repeating the read loses no bytes.
    ssize_t got = 0;
    do
        got = read(fd, into, size);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

} // namespace itersolve

/*
 * Builds a write-only stdio stream on fopencookie whose callback reports every byte as written and
 * keeps none.
 */
#include "dialogue/discarded_output.h"

#include <sys/types.h>

namespace itersolve {

namespace {

ssize_t discard(void* /*cookie*/, const char* /*data*/, std::size_t size)
{
    // A smaller count would set the stream's error flag.
    return static_cast<ssize_t>(size);
}

} // namespace

OwnedStream openDiscardedOutput()
{
    const cookie_io_functions_t functions{nullptr, discard, nullptr, nullptr};
    return OwnedStream(fopencookie(nullptr, "w", functions));
}

} // namespace itersolve

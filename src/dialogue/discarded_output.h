// A stream whose writes go nowhere: where a quiet run sends what it leaves out.
#pragma once

#include <cstdio>
#include <memory>

namespace itersolve {

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using OwnedStream = std::unique_ptr<std::FILE, StreamCloser>;

// Nothing when the stream cannot be made (out of memory).
OwnedStream openDiscardedOutput();

} // namespace itersolve

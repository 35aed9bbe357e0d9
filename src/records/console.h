// The three streams of a run, so that a whole run can be driven with other streams than the
// process's own (tests and fuzz targets do so).
#pragma once

#include <cstdio>

namespace itersolve {

struct Console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The errno of a read of `in` that failed, or 0. A failed read gives EOF as the end of input
    // does, so the prompt readers keep the reason here for the dialogue to tell the two apart.
    mutable int inputError = 0;
    // Where the stream `out` keeps the errno of its first write that failed (0 for none), when
    // it keeps one: the program's own output does, so that the run can know before it ends.
    const int* outputError = nullptr;
};

// Writes out what `out` holds; answers whether all of it so far reached its file.
bool outputIntact(const Console& console);

// Writes a diagnostic. Standard output is flushed first, so that a reader of the merged
// streams sees everything in program order.
void reportError(const Console& console, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

} // namespace itersolve

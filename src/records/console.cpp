/*
 * Both functions flush `out` before they go on, one to judge it and the other to report.
 */
#include "records/console.h"

#include <cstdarg>

namespace itersolve {

bool outputIntact(const Console& console)
{
    // A failed write may show only once the buffer is flushed.
    std::fflush(console.out);
    return !std::ferror(console.out) &&
           (console.outputError == nullptr || *console.outputError == 0);
}

void reportError(const Console& console, const char* format, ...)
{
    std::fflush(console.out);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(console.err, format, arguments);
    va_end(arguments);
}

} // namespace itersolve

#include "console.h"

#include <cerrno>
#include <cstdarg>

namespace {

// After a read that gave EOF: whether it was interrupted and should be tried again. A failure
// of any other kind is kept in the console.
bool interrupted(const Console& console, int savedErrno)
{
    if (!std::ferror(console.in))
        return false;
    if (savedErrno == EINTR) {
        std::clearerr(console.in);
        return true;
    }
    console.inputError = savedErrno != 0 ? savedErrno : EIO;
    return false;
}

} // namespace

void reportError(const Console& console, const char* format, ...)
{
    std::fflush(console.out);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(console.err, format, arguments);
    va_end(arguments);
}

int readChar(const Console& console)
{
    std::fflush(console.out);
    while (true) {
        errno = 0;
        const int c = std::fgetc(console.in);
        if (c != EOF || !interrupted(console, errno))
            return c;
    }
}

int scanInput(const Console& console, const char* format, void* into)
{
    std::fflush(console.out);
    while (true) {
        errno = 0;
        const int converted = std::fscanf(console.in, format, into);
        if (converted != EOF || !interrupted(console, errno))
            return converted;
    }
}

void flushStdin(const Console& console)
{
    int c = 0;
    do
        c = readChar(console);
    while (c != '\n' && c != '\0' && c != EOF);
}

#include "console.h"

#include <cstdarg>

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
    return std::fgetc(console.in);
}

void flushStdin(const Console& console)
{
    int c = 0;
    do
        c = readChar(console);
    while (c != '\n' && c != '\0' && c != EOF);
}

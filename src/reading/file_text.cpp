#include "reading/file_text.h"

#include "platform/retried_io.h"
#include "reading/number_reader.h"
#include "reading/number_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace itersolve {

namespace {

// Up to `size` bytes of what the file has now: a pipe or a terminal gives what has arrived, so
// a system typed or sent line by line is read as it comes; none at the end. A read interrupted
// by a signal is tried again.
SystemAnswer<std::size_t> readAvailable(FileText& text, char* into, std::size_t size)
{
    if (!text.compressed)
        return readRetrying(fileno(text.file), into, size);
    const std::size_t got = text.compressed->read(into, size);
    const DecodeFailure& failure = text.compressed->failure();
    if (got > 0 || (failure.readError == 0 && failure.defect.empty()))
        return {got};
    text.defect = failure.defect;
    return {0, failure.readError != 0 ? failure.readError : EIO};
}

// Reads the next block of the file once every byte at hand is consumed (a number that goes on
// past them is read as the file gives it, so nothing is kept back). A full-sized block lands on
// a page boundary of the buffer: the kernel copies into the start of a page far faster than
// into its middle. False when the file has nothing more, because it ended or a read failed.
bool readMore(FileText& text)
{
    if (text.atEnd)
        return false;
    constexpr std::size_t PAGE = 4096;
    const std::size_t alignment = text.blockSize >= PAGE ? PAGE : 1;
    if (text.bytes.size() < text.blockSize + alignment - 1)
        text.bytes.resize(text.blockSize + alignment - 1);
    const auto address = reinterpret_cast<std::uintptr_t>(text.bytes.data());
    const std::size_t start = (alignment - address % alignment) % alignment;
    const SystemAnswer<std::size_t> got =
        readAvailable(text, text.bytes.data() + start, text.blockSize);
    text.readError = got.error;
    text.pos = start;
    text.end = start + got.value;
    text.atEnd = got.value == 0;
    return got.value > 0;
}

} // namespace

int peekChar(FileText& text)
{
    if (text.pos == text.end && !readMore(text))
        return END_OF_TEXT;
    return static_cast<unsigned char>(text.bytes[text.pos]);
}

std::string readFailureOf(const FileText& text)
{
    return text.defect.empty() ? std::strerror(text.readError) : text.defect;
}

std::string_view lookAhead(FileText& text, std::size_t count)
{
    if (text.pos == text.end)
        readMore(text);
    while (text.end - text.pos < count && !text.atEnd) {
        if (text.bytes.size() < text.end + count)
            text.bytes.resize(text.end + count);
        const SystemAnswer<std::size_t> got =
            readAvailable(text, text.bytes.data() + text.end, text.bytes.size() - text.end);
        text.readError = got.error;
        text.end += got.value;
        text.atEnd = got.value == 0;
    }
    const std::size_t available = std::min(count, text.end - text.pos);
    return {text.bytes.data() + text.pos, available};
}

int takeChar(FileText& text)
{
    const int c = peekChar(text);
    text.pos += c != END_OF_TEXT;
    return c;
}

namespace {

// A number that goes on beyond the bytes at hand, read one character at a time as the file
// gives them: only what decides its value is kept, however long it is.
bool takeLongNumber(FileText& text, double& value)
{
    struct FileChars {
        FileText& text;

        int peek() const { return peekChar(text); }
        void take() { takeChar(text); }
        void takeDigitRun(NumberScan& scan)
        {
            const char* const bytes = text.bytes.data();
            text.pos += itersolve::takeDigitRun(scan, bytes + text.pos, bytes + text.end);
        }
    } chars{text};
    NumberScan scan;
    return scanFrom(chars, scan) && scannedValue(scan, value);
}

} // namespace

// Reading a number looks at no character after the one where it stops. A number that ends
// within the bytes at hand is read from them; one that reaches their end, while the file may
// go on, is read as the file gives it.
bool takeNumber(FileText& text, double& value)
{
    while (isSpace(peekChar(text)))
        ++text.pos;
    const char* const start = text.bytes.data() + text.pos;
    TextCursor number{start, text.bytes.data() + text.end};
    const bool read = readNumber(number, value);
    if (number.pos == number.end && !text.atEnd)
        return takeLongNumber(text, value);
    text.pos += static_cast<std::size_t>(number.pos - start);
    return read;
}

} // namespace itersolve

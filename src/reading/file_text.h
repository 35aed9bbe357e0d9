// A file's text as a reader of any layout consumes it: in blocks, as far as the reader goes, a
// character or a number at a time, each number read exactly as the C library's "%lf" reads it.
#pragma once

#include "platform/retried_io.h"
#include "reading/compressed_input.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace itersolve {

// Read in blocks as far as the reader goes, so that a file of any length (or a device without
// end) costs only what the system needs. The bytes come straight from the file's descriptor;
// its stdio buffer is not used.
struct FileText {
    std::FILE* file;
    std::size_t blockSize = 1 << 16;
    std::vector<char> bytes = {}; // bytes[pos, end) are read from the file and not yet consumed
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;  // the file has nothing more to give
    Errno readError = 0; // of a read that failed; the file then gives nothing more
    // Where the file is compressed: the text comes from its decoder, and a defect of the data
    // ends it as a failed read would (readError EIO), with `defect` saying what is wrong.
    std::unique_ptr<CompressedInput> compressed = nullptr;
    std::string defect = {};
};

// Why the text ended before the file did: the defect, or the failed read's reason.
std::string readFailureOf(const FileText& text);

// The next `count` bytes (fewer where the file ends before), none of them taken.
std::string_view lookAhead(FileText& text, std::size_t count);

// The next character (END_OF_TEXT at the end, or where a read failed), left unread or taken.
int peekChar(FileText& text);
int takeChar(FileText& text);

// Skips white space, then reads one number into `value`; false when no number could be read,
// the text then standing after what the conversion took. It looks at no character after the
// one where it stops.
bool takeNumber(FileText& text, double& value);

} // namespace itersolve

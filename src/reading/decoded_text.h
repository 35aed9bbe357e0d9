// A file's text whatever form it comes in: a compressed file (gzip, xz or bzip2, told by its
// first bytes) is read as the text it decodes to.
#pragma once

#include "reading/file_text.h"

#include <cstdint>

namespace itersolve {

// Where the text, unread so far, begins as a compressed file, reads it through its decoder from
// here on; more than `budget` decoded bytes end it as a defect. A form that this build cannot
// decode, or a file that cannot be read, ends the text as a failed read (readFailureOf).
void decodeIfCompressed(FileText& text, std::uint64_t budget);

// Whether the text was read without a failure. A compressed file's text is first read to its
// end, past what the reader needed, so that its checks (its lengths and sums) are made: a file
// damaged after its last row is refused too.
bool decodedWhole(FileText& text);

} // namespace itersolve

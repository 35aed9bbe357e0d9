// The system file: one row of A per line, followed by b and optionally by the initial guess.
#pragma once

#include "records/console.h"
#include "records/linear_system.h"

#include <cstddef>
#include <cstdio>
#include <span>
#include <vector>

namespace itersolve {

// The first line may hold up to 500 equations with an initial-guess column, or 501 without.
inline constexpr int FIRST_LINE_CAPACITY = 502;
inline constexpr int MAX_SYSTEM_SIZE = 500;

// readMatrixLine's answers besides a count of values.
inline constexpr int LINE_NO_NUMBER = -1;
inline constexpr int LINE_TOO_LONG = -2;
inline constexpr int LINE_READ_FAILED = -3; // reading the file failed; readError says why

// The system file as the reader consumes it: read in blocks as far as the reader goes, so that
// a file of any length (or a device without end) costs only what the system needs. The bytes
// come straight from the file's descriptor; its stdio buffer is not used.
struct FileText {
    std::FILE* file;
    std::size_t blockSize = 1 << 16;
    std::vector<char> bytes = {}; // bytes[pos, end) are read from the file and not yet consumed
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false; // the file has nothing more to give
    int readError = 0;  // the errno of a read that failed; the file then gives nothing more
};

// Reads one line of numbers into `matrixLine`, which has room for the most values the line
// may hold. Answers the count read, LINE_NO_NUMBER where no number could be read where one
// was due, LINE_TOO_LONG when there are more values than room, or LINE_READ_FAILED when a read
// of the file failed (which is never taken for its end). What was read stays in `matrixLine`
// whatever the answer.
int readMatrixLine(FileText& file, std::span<double> matrixLine);

// Reads the system file at `filePath` into A, b and x. On success all three have the
// system's size and x holds the initial guess (zeros when the file has none). On failure one
// diagnostic has gone to the console's error stream and the three records are empty; a read
// of the file that fails makes the load fail at once.
bool load(const char* filePath, Matrix& matrix, Vector& b, Vector& x, const Console& console = {});

// What load does once the file at `filePath` is open, reading it through `text`; a caller may
// hand it any descriptor (tests hand it one that fails part-way).
bool loadFrom(FileText& text, const char* filePath, Matrix& matrix, Vector& b, Vector& x,
              const Console& console);

} // namespace itersolve

// The system file: one row of A per line, followed by b and optionally by the initial guess.
#pragma once

#include "platform/engine.h"
#include "reading/file_text.h"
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

// What readMatrixLine found in a line.
enum class LineOutcome {
    VALUES,      // the line's values, up to its end
    NO_NUMBER,   // no number could be read where one was due
    TOO_LONG,    // more values than room
    READ_FAILED, // a read of the file failed (never taken for its end); readError says why
};

struct LineRead {
    LineOutcome outcome;
    int count = 0; // the values of a line read to its end; 0 for every other outcome

    friend bool operator==(const LineRead&, const LineRead&) = default;
};

// Reads one line of numbers into `matrixLine`, which has room for the most values the line
// may hold. What was read stays in `matrixLine` whatever the outcome.
LineRead readMatrixLine(FileText& file, std::span<double> matrixLine);

// Reads the system file at `filePath` into A, b and x. On success all three have the
// system's size and x holds the initial guess (zeros when the file has none). On failure one
// diagnostic has gone to the console's error stream and the three records are empty; a read
// of the file that fails makes the load fail at once.
bool load(const char* filePath, Matrix& matrix, Vector& b, Vector& x, const Console& console = {});

// What load does once the file at `filePath` is open, reading it through `text`; a caller may
// hand it any descriptor (tests hand it one that fails part-way). Where `threads` is given, a
// large system's rows are read with their help; the records are the same.
bool loadFrom(FileText& text, const char* filePath, Matrix& matrix, Vector& b, Vector& x,
              const Console& console, Engine* threads = nullptr);

} // namespace itersolve

// Loading a system from either kind of file: the plain layout, or a Matrix Market matrix with its
// right side and guess from files of their own.
#pragma once

#include "platform/engine.h"
#include "reading/matrix_market.h"
#include "records/console.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace itersolve {

// Systems up to this size run on dense rows, whatever file they come from, so that a system
// gives the same bytes in either kind of file.
inline constexpr int LARGEST_DENSE_SYSTEM = 501;

// The path that stands for standard input, as the system file.
inline constexpr std::string_view STANDARD_INPUT_PATH = "-";

struct LoadOptions {
    std::optional<std::string> rhsPath;   // b, for a Matrix Market matrix
    std::optional<std::string> guessPath; // the initial guess, for a Matrix Market matrix
    std::uint64_t memoryBudget = DEFAULT_MEMORY_BUDGET;
    // Refuse a plain system file: the run takes Matrix Market systems alone.
    bool marketOnly = false;
};

// What a load came to: the system, or which file kept it from loading. Another system file may
// load where one failed; a vector file named on the command line fails the same way with any.
// A plain system file is refused outright where only Matrix Market systems are taken.
enum class LoadOutcome { LOADED, SYSTEM_FILE_FAILED, VECTOR_FILE_FAILED, PLAIN_FILE_REFUSED };

// Loads the system file at `filePath` into `system`, as load does for the plain layout. A Matrix
// Market matrix takes b from options.rhsPath or, without one, makes it A·(1, ..., 1), saying so
// on the error stream; its guess from options.guessPath, zeros without one. Each file may be
// compressed (gzip, xz, bzip2), and is then read as the text it decodes to, of at most the
// memory budget. On failure the diagnostics have gone to the console's error stream and the
// system is empty. Where `threads` is given, a large plain system's rows are read with their
// help.
LoadOutcome loadSystem(const char* filePath, LinearSystem& system, const LoadOptions& options,
                       const Console& console, Engine* threads = nullptr);

} // namespace itersolve

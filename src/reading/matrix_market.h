// Matrix Market files: a banner line, comments, a size line, then the entries, one a line, as
// the field's libraries write them. Read into compressed sparse rows, whatever the size, within
// a memory budget that is checked before anything is allocated.
#pragma once

#include "reading/file_text.h"
#include "records/console.h"
#include "records/linear_system.h"

#include <cstdint>
#include <optional>

namespace itersolve {

inline constexpr std::uint64_t DEFAULT_MEMORY_BUDGET = std::uint64_t{4} << 30;

// Whether the text, unread so far, begins as a Matrix Market file would (its first character
// is the banner's); the plain layout's first number can never start so.
bool looksLikeMatrixMarket(FileText& text);

// Reads a whole Matrix Market matrix. `budget` bounds the bytes the system will take: a size
// line that asks for more, or for more entries than the file's bytes can hold, is refused
// before anything is allocated. On failure one diagnostic, with the line it concerns, has gone
// to the console's error stream.
std::optional<SparseMatrix> readMatrixMarket(FileText& text, std::uint64_t budget,
                                             const Console& console);

} // namespace itersolve

// The largest residual max_k |b(k) - (A x)(k)| of every iterate, for the run's record: as many
// products as the sweeps themselves, so they are formed for many rows at once in vector lanes,
// in the widest form the processor has. Each lane keeps its row's order of columns, so every
// form gives the plain loop's magnitudes.
#pragma once

#include "platform/worker_team.h"
#include "records/linear_system.h"

#include <span>
#include <vector>

namespace itersolve {

enum class ResidualForm {
    ROW_PAIRS,  // 8 rows in four 2-lane vectors: every processor
    AVX2_LANES, // 16 rows in four 4-lane vectors, two iterates at a time
};

// The forms this processor can run, ROW_PAIRS first and the fastest last.
std::vector<ResidualForm> availableResidualForms();

// For each iterate, rows in order: the first magnitude that is not finite, where a row has one,
// otherwise the largest. Where `team` is given, its threads share the blocks of rows; the
// magnitudes are the same.
std::vector<double> largestResiduals(const Matrix& A, const Vector& b,
                                     std::span<const Vector> history,
                                     ResidualForm form = availableResidualForms().back(),
                                     WorkerTeam* team = nullptr);

// The same of a matrix kept as sparse rows, row by row; where `team` is given, its threads share
// each iterate's blocks of rows (sparse_blocks.h).
std::vector<double> largestResiduals(const SparseMatrix& A, const Vector& b,
                                     std::span<const Vector> history, WorkerTeam* team = nullptr);

} // namespace itersolve

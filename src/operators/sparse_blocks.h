// A sparse system's rows in blocks for the team of threads: the blocks are fixed by the size of
// the system alone, each a part of a job that any thread may take, and what they form is put
// together in the order of the rows, so that the bits are those of the rows taken one after the
// other on this thread, whatever the number of threads.
#pragma once

#include "operators/sparse_sweeps.h"
#include "operators/system_operator.h"
#include "platform/worker_team.h"

#include <optional>
#include <vector>

namespace itersolve {

// The rows of a part: a few hundred microseconds of a sweep's work, far more than taking a
// part costs, and enough parts for a million rows to keep many threads busy to the end.
inline constexpr int SPARSE_BLOCK_ROWS = 4096;

int sparseBlocks(int rows);
SparseRows sparseBlock(int block, int rows);

// Jacobi's sweep (weighted where `weight` is given, see sweepJacobiSparseRows) a block a part:
// the change and prev's residuals (where `outputs` asks for them) put together once every block
// is done. `rowSquares` holds the rows' squares meanwhile, and must stay until the job is done.
EngineJob sharedJacobiSweep(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                            const Vector& prev, Vector& cur, std::optional<double> weight,
                            SweepOutputs outputs, std::vector<double>& rowSquares);

// Runs rowsOf(rows) for every block of a system of n rows, on the team where one is given.
template <typename Rows> void forSparseBlocks(WorkerTeam* team, int n, const Rows& rowsOf)
{
    const auto part = [&](int block) { rowsOf(sparseBlock(block, n)); };
    runParts(team, part, sparseBlocks(n));
}

} // namespace itersolve

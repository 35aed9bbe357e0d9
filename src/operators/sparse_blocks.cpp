/*
 * Cuts a sparse system's rows into fixed blocks and builds Jacobi's sweep as a job of one part per
 * block. Each part writes its own rows of cur, its own slot of figures and its own stretch of
 * rowSquares, so the parts need no lock. The job's last step then joins the slots in block order
 * into the caller's outputs.
 */
#include "operators/sparse_blocks.h"

#include <algorithm>
#include <memory>

namespace itersolve {

namespace {

// What a block of Jacobi's sweep hands back.
struct BlockFigures {
    double change = 0;
    BlockTally residuals;
};

bool formsSquares(ResidualFigures figures)
{
    return figures == ResidualFigures::SQUARES || figures == ResidualFigures::BOTH;
}

// The blocks' figures as the rows taken in order would have formed them: the largest change
// (the same whichever block comes first), and the residuals' tally block after block.
void putTogether(const std::vector<BlockFigures>& blocks, const std::vector<double>& rowSquares,
                 SweepOutputs outputs)
{
    // A nan change compares false and is passed over, as it is within a block.
    double delta = 0;
    for (const BlockFigures& block : blocks)
        delta = block.change > delta ? block.change : delta;
    if (outputs.change != nullptr)
        *outputs.change = delta;
    ResidualTally* tally = outputs.prevResiduals;
    if (tally == nullptr)
        return;
    for (const BlockFigures& block : blocks)
        tally->takeBlock(block.residuals);
    if (formsSquares(tally->figures))
        tally->addSquares(rowSquares.data(), static_cast<int>(rowSquares.size()));
}

} // namespace

// Rounds up, so that a last, shorter block is counted: 10000 rows give 14095 / 4096 = 3 blocks,
// and no rows give none.
int sparseBlocks(int rows) { return (rows + SPARSE_BLOCK_ROWS - 1) / SPARSE_BLOCK_ROWS; }

SparseRows sparseBlock(int block, int rows)
{
    // The range is half open and cut at the last row: of 10000 rows, block 2 is [8192, 10000).
    const int first = block * SPARSE_BLOCK_ROWS;
    return {first, std::min(first + SPARSE_BLOCK_ROWS, rows)};
}

EngineJob sharedJacobiSweep(const SparseMatrix& A, bool nanCoefficient, const Vector& b,
                            const Vector& prev, Vector& cur, std::optional<double> weight,
                            SweepOutputs outputs, std::vector<double>& rowSquares)
{
    const int n = A.n();
    const ResidualFigures figures =
        outputs.prevResiduals != nullptr ? outputs.prevResiduals->figures : ResidualFigures::NONE;
    // Sized before its data pointer is taken below; resizing it while the job is under way would
    // leave the parts with a stale pointer.
    if (formsSquares(figures))
        rowSquares.resize(static_cast<std::size_t>(n));
    // Shared by the parts and the last step, both of which run after this function has returned.
    const auto blocks = std::make_shared<std::vector<BlockFigures>>(sparseBlocks(n));
    // Decided once for all blocks when the job is made, so prev must hold its final values by
    // then.
    const bool cheap = jacobiProductsCheap(nanCoefficient, prev);
    const auto part = [&A, cheap, &b, &prev, &cur, weight, figures, blocks,
                       squares = rowSquares.data(), n](int block) {
        const SparseRows rows = sparseBlock(block, n);
        BlockFigures& formed = (*blocks)[static_cast<std::size_t>(block)];
        // Row k's square lands in rowSquares[k], since the block starts writing at its first row.
        formed.residuals = {figures, 0, 0, squares != nullptr ? squares + rows.first : nullptr};
        formed.change =
            sweepJacobiSparseRows(A, cheap, b, prev, cur, rows, weight, formed.residuals);
    };
    return {sparseBlocks(n), part,
            [blocks, &rowSquares, outputs] { putTogether(*blocks, rowSquares, outputs); }};
}

} // namespace itersolve

// Every form of the Jacobi sweep: rows in blocks on A itself, or many rows at once in vector
// lanes on a copy of A laid out for them. Each row, or lane, keeps its own order of
// subtractions, so every form gives the plain row loop's bits; which one runs is chosen from
// what the processor has, and the one binary serves every x86-64.
#pragma once

#include "platform/worker_team.h"
#include "records/linear_system.h"

#include <functional>
#include <memory>
#include <vector>

namespace itersolve {

enum class JacobiForm {
    ROW_BLOCKS,   // rows in blocks on A itself: every processor
    AVX2_LANES,   // 32 rows in eight 4-lane vectors
    AVX512_LANES, // 32 rows in four 8-lane vectors
};

// The forms this processor can run, ROW_BLOCKS first and the fastest last.
std::vector<JacobiForm> availableJacobiForms();
JacobiForm bestJacobiForm();

// A copy of A's first n columns laid out for the vector lanes.
struct ColumnBlocks;

// How a system's Jacobi sweeps run: the form and, for a lane form, A copied once into its
// layout, before the first sweep.
struct JacobiPlan {
    JacobiForm form = JacobiForm::ROW_BLOCKS;
    std::shared_ptr<const ColumnBlocks> columns; // for a lane form only
    WorkerTeam* team = nullptr;                  // threads that share a lane form's blocks, if any
};

JacobiPlan planJacobi(const Matrix& A, JacobiForm form = bestJacobiForm());

// One sweep from prev into cur, which has prev's size, in the plan's form; A is the matrix the
// plan was made from. Where `residuals` is given, it receives prev's residual b(k) - (A prev)(k)
// of every row (rowResidual's bits but, where one is a nan, its sign and payload), which the
// lane forms take from the products they form anyway.
void sweepJacobi(const JacobiPlan& plan, const Matrix& A, const Vector& b, const Vector& prev,
                 Vector& cur, double* residuals = nullptr);

// A sweep in one of the lane forms as a job for a team, one lane block a part, for a caller that
// starts it and finishes it later: the same bits as sweepJacobi's.
struct LaneSweepJob {
    std::function<void(int)> part;
    int parts = 0;
};
LaneSweepJob laneSweepJob(const JacobiPlan& plan, const Vector& b, const Vector& prev, Vector& cur,
                          double* residuals);

} // namespace itersolve

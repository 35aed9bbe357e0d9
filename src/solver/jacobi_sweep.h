// Every form of the Jacobi sweep: rows in blocks on A itself, or many rows at once in vector
// lanes on a copy of A laid out for them. Each row, or lane, keeps its own order of
// subtractions, so every form gives the plain row loop's bits; which one runs is chosen from
// what the processor has, and the one binary serves every x86-64.
#pragma once

#include "platform/worker_team.h"
#include "records/linear_system.h"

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

// From this many equations on a sweep takes far longer than handing it, or its parts, to a
// team: about 8 µs in Jacobi's lanes, against about 1.
inline constexpr int SHARED_SWEEPS_FROM = 256;

// Whether the plan's sweeps of n equations are worth sharing with a team: the lane forms share
// their blocks from SHARED_SWEEPS_FROM equations on.
bool sharesSweepsWell(const JacobiPlan& plan, int n);

// One sweep from prev into cur, which has prev's size, in the plan's form; A is the matrix the
// plan was made from. Where `residuals` is given, it receives prev's residual b(k) - (A prev)(k)
// of every row (rowResidual's bits but, where one is a nan, its sign and payload), which the
// lane forms take from the products they form anyway.
void sweepJacobi(const JacobiPlan& plan, const Matrix& A, const Vector& b, const Vector& prev,
                 Vector& cur, double* residuals = nullptr);

// A Jacobi sweep of a plan with a team, begun now and finished later: between the two the
// caller may do other work (write the iterate before), as long as it leaves prev's and cur's
// values and the residuals alone; it may swap prev and cur, whose storage the sweep keeps.
// Only for a plan whose team shares its lane blocks (sharesSweepsWell, with a team).
class SweepUnderWay {
  public:
    SweepUnderWay(const JacobiPlan& plan, const Vector& b, const Vector& prev, Vector& cur,
                  double* residuals);
    ~SweepUnderWay(); // finishes the sweep, should the caller not have
    SweepUnderWay(const SweepUnderWay&) = delete;
    SweepUnderWay& operator=(const SweepUnderWay&) = delete;

    // Takes the blocks no helper has taken and returns once every block is swept.
    void finish();

  private:
    struct Job;
    WorkerTeam* team_;
    std::unique_ptr<Job> job_;
};

} // namespace itersolve

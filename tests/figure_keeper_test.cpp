// The record made sweep by sweep against the record made from every iterate once the run is over:
// the same figures, bit for bit (a residual that is not a number in either sign), on every form
// of the matrix and of its residuals, and the iterates asked for.
#include "operators/operator_of.h"
#include "platform/engine.h"
#include "reference/reference_forms.h"
#include "run/figure_keeper.h"
#include "run/run_record.h"
#include "solver/iterative_solver.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

// Compares bits because == would call 0.0 and -0.0 equal and a nan different from itself.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// With asMagnitudes the values go through sameMagnitude instead of the bitwise test; sweeps and
// kinds must match either way.
void expectSamePoints(const std::vector<LogPoint>& sweepBySweep, const std::vector<LogPoint>& whole,
                      const char* what, bool asMagnitudes = false)
{
    // Guards the indexing below. A failure leaves only this helper, so the caller goes on to
    // compare the other figures.
    ASSERT_EQ(sweepBySweep.size(), whole.size()) << what;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(sweepBySweep[i].sweep, whole[i].sweep) << what << " " << i;
        EXPECT_EQ(sweepBySweep[i].kind, whole[i].kind) << what << " " << i;
        EXPECT_TRUE(asMagnitudes ? sameMagnitude(sweepBySweep[i].value, whole[i].value)
                                 : sameBits(sweepBySweep[i].value, whole[i].value))
            << what << " sweep " << whole[i].sweep << ": " << sweepBySweep[i].value << " against "
            << whole[i].value;
    }
}

// One run to record twice: the system, the method with its factors, and when to stop. With no
// helpers given, the engine is made with 0.
struct KeeperCase {
    std::string label;
    LinearSystem system;
    Iteration iteration;
    StopRule stop;
    int threads = 0; // helpers beside this thread: the sweeps ahead and the lanes' residuals
};

// A dominant system of n equations, b = A (1, ..., 1) where `ones`, so that its true error is
// known.
LinearSystem dominant(int n, unsigned seed, bool ones)
{
    std::mt19937_64 random(seed);
    LinearSystem system =
        systemOf(n, [&] { return std::uniform_real_distribution<double>(-1.0, 1.0)(random); });
    for (int k = 0; k < n; ++k) {
        // The other n - 1 coefficients of the row are at most 1 in size, so the diagonal outweighs
        // their sum: for n = 3, 3.6 against at most 2.
        system.A.data[k][k] = 1.2 * n;
        if (ones) {
            // Summed after the diagonal was replaced, since b must be the row sums of the final
            // matrix for (1, ..., 1) to solve it. Without `ones`, b keeps its random values.
            system.b.data[k] = 0;
            for (int j = 0; j < n; ++j)
                system.b.data[k] += system.A.data[k][j];
        }
    }
    system.solutionIsOnes = ones;
    return system;
}

LinearSystem sparseFrom(const LinearSystem& dense)
{
    LinearSystem sparse{Matrix{}, dense.b, dense.x,
                        sparseOf(dense.A, [](double a) { return a > 0; })};
    // The initialiser above does not carry the flag over, so it is copied separately.
    sparse.solutionIsOnes = dense.solutionIsOnes;
    return sparse;
}

// Jacobi on A = (1 3; 3 1) grows threefold a sweep, past the largest double and on to nan.
LinearSystem growing()
{
    // With b = (1, 1) and a guess of (1, 1), say, both unknowns go to 1 - 3 = -2, then 1 + 6 = 7,
    // then -20: the distance from the solution 0.25 triples and changes sign each sweep.
    LinearSystem system = systemOf(2, [] { return 1.0; });
    system.A.data[0][1] = system.A.data[1][0] = 3;
    return system;
}

std::vector<KeeperCase> cases()
{
    std::vector<KeeperCase> all;
    all.push_back({"Gauss-Seidel, 3 equations, true error", dominant(3, 1, true),
                   Iteration{Method::GAUSS_SEIDEL}, StopRule{1e-13, 100}});
    all.push_back({"Jacobi, 300 equations, residuals from the sweeps, a team",
                   dominant(300, 2, false), Iteration{Method::JACOBI}, StopRule{0, 23}, 3});
    // No largest change can be as low as -1, so only the limit can end a run whose values stay
    // finite. 17 is not a multiple of 4, which makes the last iterate one that keeping every
    // fourth would miss.
    all.push_back({"SOR, 300 equations, the sweep ahead on a team", dominant(300, 3, true),
                   Iteration{Method::SOR, 1.1}, StopRule{-1, 17}, 3});
    all.push_back({"weighted Jacobi, sparse, 40 equations", sparseFrom(dominant(40, 4, true)),
                   Iteration{Method::WEIGHTED_JACOBI, 1, 0.8}, StopRule{1e-12, 100}});
    all.push_back({"conjugate gradients: no estimate", dominant(12, 5, true), Iteration{Method::CG},
                   StopRule{1e-12, 100}});
    // Threefold growth needs about 650 sweeps to pass 1.8e308. A limit much lower than that would
    // end the run with every value still finite.
    all.push_back({"Jacobi diverging past infinity", growing(), Iteration{Method::JACOBI},
                   StopRule{0, 1000}});
    all.push_back({"the residual test", dominant(5, 6, false), Iteration{Method::GAUSS_SEIDEL},
                   StopRule{1e-9, 100, StopTest::RESIDUAL}});
    // The only case in the list that sets tolerances and a divergence limit, so a difference in
    // how the two records treat them can show only here.
    StopRule norms{1e-9, 100, StopTest::RESIDUAL_NORM};
    norms.tolerances = NormTolerances{1e-9, 0};
    norms.divergence = 1e5;
    all.push_back(
        {"the residual norm's test", dominant(6, 7, true), Iteration{Method::SOR, 1.3}, norms});
    return all;
}

// Both records of one run, the whole one's iterates all kept and the other's as `keeping` says.
std::pair<RunRecord, RunRecord> bothRecords(const KeeperCase& c, IterateKeeping keeping)
{
    // Declared before the operator, which is given its address, and so destroyed after it.
    Engine threads(c.threads);
    const std::unique_ptr<SystemOperator> A = operatorOf(c.system, &threads);
    RunKeeper whole(c.system.x, c.stop.maxSweeps);
    FigureKeeper figures(c.iteration, c.system, *A, c.stop, keeping);
    // Both keepers watch the same solve, so a difference between the records comes from how they
    // were made and not from two separate runs.
    const std::vector<SweepObserver*> observers{&whole, &figures};
    const SolveOutcome outcome = solve(*A, c.system.b, c.system.x, c.iteration, c.stop, observers);
    // The reason is known only once solve() has returned. finish() is called on an rvalue, so the
    // keeper is not to be used again.
    RunRecord sweepBySweep = std::move(figures).finish(outcome.reason);
    // The whole record is worked out afterwards from the kept iterates and still needs the
    // operator, so it is made before this function returns. The pair's order is the one the test
    // unpacks: sweep by sweep first.
    return {std::move(sweepBySweep),
            recordRun(c.iteration, c.system, *A, std::move(whole).finish(outcome.reason), c.stop)};
}

TEST(FigureKeeper, TheFiguresOfTheRecordOfEveryIterate)
{
    for (const KeeperCase& c : cases())
        for (const int every : {0, 1, 4}) {
            // Names the case and the spacing in each failure, including those reported from inside
            // expectSamePoints.
            SCOPED_TRACE(c.label + ", every " + std::to_string(every));
            const auto [sweepBySweep, whole] = bothRecords(c, IterateKeeping{every});
            EXPECT_EQ(sweepBySweep.sweeps, whole.sweeps);
            EXPECT_EQ(sweepBySweep.equations, whole.equations);
            EXPECT_EQ(sweepBySweep.reason, whole.reason);
            EXPECT_EQ(sweepBySweep.firstNotFiniteSweep, whole.firstNotFiniteSweep);
            expectSamePoints(sweepBySweep.changes, whole.changes, "changes");
            // Residuals alone are compared as magnitudes, since a nan among them may carry either
            // sign.
            expectSamePoints(sweepBySweep.residuals, whole.residuals, "residuals", true);
            expectSamePoints(sweepBySweep.estimatedErrors, whole.estimatedErrors, "estimates");
            expectSamePoints(sweepBySweep.trueErrors, whole.trueErrors, "true errors");
            // Pointers to members let one body check both optional norms. The presence check stops
            // the test on a mismatch, so neither optional is read while empty.
            for (const auto norm : {&RunRecord::firstResidualNorm, &RunRecord::residualNorm}) {
                ASSERT_EQ((sweepBySweep.*norm).has_value(), (whole.*norm).has_value());
                if ((whole.*norm).has_value()) {
                    EXPECT_TRUE(sameBits(*(sweepBySweep.*norm), *(whole.*norm)));
                }
            }
            ASSERT_EQ(sweepBySweep.rate.has_value(), whole.rate.has_value());
            if (whole.rate) {
                EXPECT_TRUE(sameBits(*sweepBySweep.rate, *whole.rate));
            }
            EXPECT_EQ(sweepBySweep.values.size(), whole.values.size());
            for (std::size_t k = 0; k < whole.values.size(); ++k)
                EXPECT_EQ(std::memcmp(sweepBySweep.values[k].data(), whole.values[k].data(),
                                      whole.values[k].size() * sizeof(double)),
                          0);
            // The iterates asked for and the last, each the whole record's of its sweep.
            std::vector<int> expected;
            // For 17 sweeps, every 4 expects 0, 4, 8, 12, 16 and 17, while 0 expects only 17.
            // Testing for 0 first avoids a division by zero, and the single condition lists a last
            // sweep that is also a multiple just once.
            for (int s = 0; s <= whole.sweeps; ++s)
                if ((every != 0 && s % every == 0) || s == whole.sweeps)
                    expected.push_back(s);
            std::vector<int> kept;
            for (const KeptIterate& iterate : sweepBySweep.iterates) {
                kept.push_back(iterate.sweep);
                // The whole record keeps every iterate from the starting guess on, so an iterate's
                // position there is its sweep number.
                EXPECT_EQ(iterate.x.data, whole.iterates[iterate.sweep].x.data) << iterate.sweep;
            }
            // Compares order as well as content: the kept sweeps must ascend without repeats.
            EXPECT_EQ(kept, expected);
            // The last iterate is kept even when none were asked for, so a record with an iterate
            // in it need not be one that lists them.
            EXPECT_EQ(listsIterates(sweepBySweep), every != 0);
        }
}

} // namespace

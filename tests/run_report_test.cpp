// A large system's report written with a team's help: its sweeps' lines formed in parts on any
// of the team's threads, then joined in order, give the text of writing it alone.
#include "operators/dense_operator.h"
#include "platform/engine.h"
#include "reference/reference_forms.h"
#include "run/run_record.h"
#include "run/run_report.h"
#include "support/kept_run.h"
#include "support/streams.h"

#include <gtest/gtest.h>
#include <random>

using namespace itersolve;

namespace {

TEST(RunReport, WrittenWithATeamTheTextOfWritingItAlone)
{
    std::mt19937_64 random(5);
    LinearSystem system =
        systemOf(300, [&] { return std::uniform_real_distribution<double>(-1.0, 1.0)(random); });
    for (int k = 0; k < 300; ++k)
        system.A.data[k][k] = 400.0; // dominant: the run converges, its changes and errors known
    // Sweeps enough for parts of several sweeps and one partial part at the end; Gauss-Seidel
    // leaves the residuals to the record, which forms them with the team too.
    const StopRule stop{-1, 22};
    const SolvedRun solved =
        solveKept(Iteration{Method::GAUSS_SEIDEL}, system.A, system.b, system.x, stop, nowhere());
    Engine threads(3);
    const RunRecord run =
        recordDense(Iteration{Method::GAUSS_SEIDEL}, system.A, system.b, solved, stop);
    const RunRecord shared =
        recordRun(Iteration{Method::GAUSS_SEIDEL},
                  DenseOperator(system.A, teamFor(&threads, system.n())), system.b, solved, stop);
    EXPECT_EQ(jsonReport(shared, ExitStatus::NO_RESULT, "", &threads),
              jsonReport(run, ExitStatus::NO_RESULT));
    EXPECT_EQ(csvReport(shared, &threads), csvReport(run));
}

} // namespace

// The run record's residuals, formed for several rows at once in each form, against the plain
// loop over each iterate's rows and columns: the same magnitudes, the first one that is not
// finite included.
#include "operators/dense_residual.h"
#include "operators/jacobi_sweep.h"
#include "operators/largest_residuals.h"
#include "platform/worker_team.h"
#include "reference/reference_forms.h"
#include "run/run_record.h"
#include "solver/iterative_solver.h"
#include "support/kept_run.h"
#include "support/streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace itersolve;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Sizes on both sides of every block of rows (8 and 16), ordinary values and now and then an
// infinity, a nan or a value that overflows once multiplied; iterates of every kind. A form the
// processor lacks is reported as skipped, by name.
class ResidualIdentity : public testing::TestWithParam<ResidualForm> {};

TEST_P(ResidualIdentity, SameMagnitudesAsThePlainLoop)
{
    const std::vector<ResidualForm> forms = availableResidualForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the form's instructions: it was not compared";
    WorkerTeam team(3); // its threads take the blocks of rows in any order
    std::mt19937_64 random(11);
    const auto value = [&random](int specialEvery) {
        static const double specials[] = {inf, -inf, nan, 1e308, -1e308, 0.0, -0.0, 5e-324};
        if (specialEvery > 0 && random() % specialEvery == 0)
            return specials[random() % std::size(specials)];
        return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
    };
    for (const int n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 101})
        for (const int specialEvery : {0, 5, 60}) {
            LinearSystem system = systemOf(n, [&] { return value(specialEvery); });
            SolvedRun result;
            for (int s = 0; s < 13; ++s) { // across the blocks of iterates too
                Vector iterate{std::vector<double>(n)};
                for (double& v : iterate.data)
                    v = value(s % 3 == 0 ? 0 : specialEvery);
                result.history.push_back(iterate);
            }
            const std::vector<double> residuals =
                largestResiduals(system.A, system.b, result.history, GetParam());
            ASSERT_EQ(residuals.size(), result.history.size());
            const std::vector<double> shared =
                largestResiduals(system.A, system.b, result.history, GetParam(), &team);
            ASSERT_EQ(
                std::memcmp(shared.data(), residuals.data(), residuals.size() * sizeof(double)), 0)
                << "shared by a team: n " << n << " specials every " << specialEvery;
            for (std::size_t s = 0; s < result.history.size(); ++s)
                EXPECT_TRUE(sameMagnitude(
                    residuals[s], plainLargestResidual(system.A, system.b, result.history[s])))
                    << "n " << n << " specials every " << specialEvery << " iterate " << s;
        }
}

// More iterates than are taken at once, a not-finite magnitude settling some of them in a
// middle block: alone and shared by a team, the plain loop's magnitudes.
TEST_P(ResidualIdentity, ManyIteratesAloneAndSharedAsThePlainLoop)
{
    const std::vector<ResidualForm> forms = availableResidualForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the form's instructions: it was not compared";
    std::mt19937_64 random(12);
    const int n = 70;
    LinearSystem system =
        systemOf(n, [&] { return std::uniform_real_distribution<double>(-10.0, 10.0)(random); });
    SolvedRun result;
    for (int s = 0; s < 601; ++s) {
        Vector iterate{std::vector<double>(n)};
        for (double& v : iterate.data)
            v = std::uniform_real_distribution<double>(-10.0, 10.0)(random);
        if (s % 7 == 0)
            iterate.data[37] = s % 2 ? inf : nan;
        result.history.push_back(iterate);
    }
    WorkerTeam team(3);
    const std::vector<double> alone =
        largestResiduals(system.A, system.b, result.history, GetParam());
    const std::vector<double> shared =
        largestResiduals(system.A, system.b, result.history, GetParam(), &team);
    ASSERT_EQ(alone.size(), result.history.size());
    ASSERT_EQ(std::memcmp(shared.data(), alone.data(), alone.size() * sizeof(double)), 0);
    for (std::size_t s = 0; s < result.history.size(); ++s)
        EXPECT_TRUE(
            sameMagnitude(alone[s], plainLargestResidual(system.A, system.b, result.history[s])))
            << "iterate " << s;
}

INSTANTIATE_TEST_SUITE_P(EveryForm, ResidualIdentity,
                         testing::Values(ResidualForm::ROW_PAIRS, ResidualForm::AVX2_LANES),
                         [](const auto& info) {
                             return info.param == ResidualForm::ROW_PAIRS ? "RowPairs"
                                                                          : "AVX2lanes";
                         });

// One iterate's largest residual, as the test of the residual forms it after each sweep: rows
// side by side in blocks of eight, the plain loop's magnitude, on both sides of a block and with
// the specials settling it in any block.
TEST(DenseResidualIdentity, OneIterateAsThePlainLoop)
{
    static const double specials[] = {inf, -inf, nan, -nan, 1e308, -1e308, 0.0, -0.0, 5e-324};
    std::mt19937_64 random(23);
    const auto value = [&random](int specialEvery) {
        if (specialEvery > 0 && random() % specialEvery == 0)
            return specials[random() % std::size(specials)];
        return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
    };
    for (const int n : {1, 7, 8, 9, 16, 17, 63, 64, 65, 257})
        for (const int specialEvery : {0, 3, 40, 400})
            for (int s = 0; s < 4; ++s) {
                LinearSystem system = systemOf(n, [&] { return value(specialEvery); });
                Vector iterate{std::vector<double>(n)};
                for (double& v : iterate.data)
                    v = value(s % 2 ? specialEvery : 0);
                const double plain = plainLargestResidual(system.A, system.b, iterate);
                EXPECT_TRUE(sameMagnitude(largestDenseResidual(system.A, system.b, iterate), plain))
                    << "n " << n << " specials every " << specialEvery << " iterate " << s;
            }
}

// The residuals that the Jacobi sweep forms on its way, where the solver is asked for them: every
// iterate's, the last one's by a pass of its own, the same magnitudes.
TEST(ResidualIdentity, TheSweepsResidualsAreThePlainLoops)
{
    std::mt19937_64 random(41);
    for (const int n : {1, 31, 32, 33, 70}) {
        LinearSystem system = systemOf(n, [&] {
            return random() % 97 == 0 ? inf : std::uniform_real_distribution<double>(-1, 1)(random);
        });
        for (int k = 0; k < n; ++k)
            system.A.data[k][k] = 3.0 * n; // converges, but for the infinities
        OutputCapture iterates;
        const SolvedRun result = solveKept(Iteration{Method::JACOBI}, system.A, system.b, system.x,
                                           -1, iterates.stream());
        const bool lanes = bestJacobiForm() != JacobiForm::ROW_BLOCKS;
        const std::vector<double> formed = result.largestResiduals.value_or(std::vector<double>{});
        ASSERT_EQ(result.largestResiduals.has_value(), lanes) << n;
        ASSERT_EQ(formed.size(), lanes ? result.history.size() : 0) << n;
        for (std::size_t s = 0; s < formed.size(); ++s)
            EXPECT_TRUE(sameMagnitude(formed[s],
                                      plainLargestResidual(system.A, system.b, result.history[s])))
                << "n " << n << " iterate " << s;
        const RunRecord run =
            recordDense(Iteration{Method::JACOBI}, system.A, system.b, result, -1);
        for (std::size_t s = 0; s < result.history.size(); ++s)
            EXPECT_TRUE(sameMagnitude(run.residuals[s].value,
                                      plainLargestResidual(system.A, system.b, result.history[s])))
                << "n " << n << " iterate " << s;
    }
}

// The record takes its residuals from the fastest form.
TEST(RecordedResiduals, AreTheLargestResidualsOfEachIterate)
{
    std::mt19937_64 random(5);
    LinearSystem system =
        systemOf(40, [&] { return std::uniform_real_distribution<double>(-1, 1)(random); });
    SolvedRun result;
    for (int s = 0; s < 3; ++s)
        result.history.push_back(Vector{std::vector<double>(40, 0.25 * s)});
    const RunRecord run = recordDense(Iteration{Method::JACOBI}, system.A, system.b, result, 1e-3);
    ASSERT_EQ(run.residuals.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_TRUE(sameMagnitude(run.residuals[s].value,
                                  plainLargestResidual(system.A, system.b, result.history[s])));
}

} // namespace

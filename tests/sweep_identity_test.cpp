// The sweeps' fast forms against the plain row loop, on random and special inputs: the same
// bits in every form this processor can run.
#include "operators/jacobi_sweep.h"
#include "operators/operator_of.h"
#include "operators/sweep_terms.h"
#include "platform/engine.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"
#include "support/case_names.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Mostly ordinary values, now and then one that overflows, underflows or is not finite.
double randomValue(std::mt19937_64& random)
{
    static const double specials[] = {0.0,
                                      -0.0,
                                      inf,
                                      -inf,
                                      nan,
                                      -nan,
                                      1e300,
                                      -1e300,
                                      1e-300,
                                      5e-324,
                                      std::numeric_limits<double>::max()};
    if (random() % 40 == 0)
        return specials[random() % std::size(specials)];
    return std::uniform_real_distribution<double>(-10.0, 10.0)(random);
}

struct SweepSystems {
    int n;
    bool specials; // now and then a value that is not finite, or overflows
};

void PrintTo(const SweepSystems& c, std::ostream* os)
{
    *os << "n " << c.n << (c.specials ? " with special values" : "");
}

class SweepIdentity : public testing::TestWithParam<SweepSystems> {};

// Without special values every block of rows runs its blocked path in every sweep; with them,
// the products meet infinities and nans of both signs.
TEST_P(SweepIdentity, SameBitsAsThePlainRowLoop)
{
    const int n = GetParam().n;
    const bool specials = GetParam().specials;
    std::mt19937_64 random(static_cast<unsigned>(n + 1000 * specials));
    auto value = [&] {
        return specials ? randomValue(random)
                        : std::uniform_real_distribution<double>(-10.0, 10.0)(random);
    };
    for (int trial = 0; trial < 5; ++trial) {
        LinearSystem system = systemOf(n, value);
        for (int k = 0; k < n; ++k) // dominant now and then, to converge
            system.A.data[k][k] += trial % 2 ? 0.0 : 5.0 * n;
        EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 4), "")
            << "n " << n << " trial " << trial;
    }
}

std::vector<SweepSystems> sweepSystems()
{
    std::vector<SweepSystems> systems;
    for (int n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 64, 100, 501})
        systems.push_back({n, true});
    for (int n : {16, 24, 64, 501})
        systems.push_back({n, false});
    return systems;
}

std::string sweepSystemsName(const testing::TestParamInfo<SweepSystems>& info)
{
    std::ostringstream name;
    name << "n" << info.param.n << (info.param.specials ? "WithSpecialValues" : "");
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SweepIdentity, testing::ValuesIn(sweepSystems()), sweepSystemsName);

// b(k) = -0 less +0 × -0 is +0: a form that loses the sign of a zero on the way (broadcasting y
// by adding it to zeros, say) gives -0 instead, in the first block of lanes or a later one.
TEST(SweepIdentity, ANegativeZeroGuessMeetsAZeroCoefficient)
{
    for (const int n : {2, 40}) {
        LinearSystem system = systemOf(n, [] { return 0.0; });
        for (int k = 0; k < n; ++k) {
            system.A.data[k][k] = 1.0;
            system.b.data[k] = -0.0;
            system.x.data[k] = -0.0;
        }
        EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 2), "") << "n " << n;
    }
}

// A coefficient that is a nan met by a value that is one too, inside a block of rows and across
// blocks: a product whose factors a compiler swapped would give the value's sign or payload.
struct NanMeeting {
    const char* name;
    int n;
    int nanRow;         // the row whose coefficient at column 0 is a nan
    double coefficient; // that nan
    double guess0;      // x(0); the rows are those of the identity, b zero
    bool zeroRow0;      // row 0 all zeros, so that 0/0 makes x(0) the processor's nan
};

class NanMeetsNan : public testing::TestWithParam<NanMeeting> {};

TEST_P(NanMeetsNan, TheCoefficientsNanIsTheProduct)
{
    const NanMeeting& c = GetParam();
    LinearSystem system = systemOf(c.n, [] { return 0.0; });
    for (int k = 0; k < c.n; ++k)
        system.A.data[k][k] = c.zeroRow0 && k == 0 ? 0.0 : 1.0;
    system.A.data[c.nanRow][0] = c.coefficient;
    system.x.data[0] = c.guess0;
    EXPECT_EQ(firstSweepDifference(system.A, system.b, system.x, 3), "");
}

const double NEGATIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0xfff8000000000123});
const double POSITIVE_PAYLOAD_NAN = std::bit_cast<double>(std::uint64_t{0x7ff800000000beef});

INSTANTIATE_TEST_SUITE_P(
    FixedSystems, NanMeetsNan,
    testing::Values(NanMeeting{"ZeroRowThenNanInTheSameBlock", 8, 1, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheLastRowOfTheBlock", 8, 7, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheNextBlock", 16, 9, nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheRowLoopAfterTheBlocks", 11, 10, nan, 0.0, true},
                    NanMeeting{"GuessNanMeetsCoefficientNan", 8, 3, POSITIVE_PAYLOAD_NAN,
                               NEGATIVE_PAYLOAD_NAN, false},
                    NanMeeting{"GuessNanMeetsCoefficientNanInTheNextBlock", 16, 12,
                               NEGATIVE_PAYLOAD_NAN, POSITIVE_PAYLOAD_NAN, false},
                    NanMeeting{"ZeroRowThenNegativeNanCoefficient", 24, 20, -nan, 0.0, true},
                    NanMeeting{"ZeroRowThenNanInTheSecondBlockOfLanes", 40, 35, nan, 0.0, true},
                    NanMeeting{"GuessNanMeetsCoefficientNanInTheLastLane", 32, 31,
                               NEGATIVE_PAYLOAD_NAN, POSITIVE_PAYLOAD_NAN, false},
                    // The block before holds 0/0's nan, which only that block's own scan can tell.
                    NanMeeting{"ZeroRowThenNanInTheLastRowOfTheNextBlock", 16, 15, nan, 0.0, true}),
    case_names::byName);

// Each Jacobi form on its own, on a system with nans of both signs and payloads where it takes
// them: the sweep identity tests above run every form this processor has, so a form it lacks
// is reported here as skipped, by name, instead of passing unseen.
class JacobiFormIdentity : public testing::TestWithParam<JacobiForm> {};

TEST_P(JacobiFormIdentity, SameBitsAsThePlainRowLoopOrReportedAsNotRun)
{
    const std::vector<JacobiForm> forms = availableJacobiForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the " << jacobiFormName(GetParam())
                     << ": that form was not compared with the plain row loop";
    std::mt19937_64 random(77);
    LinearSystem system = systemOf(40, [&] { return randomValue(random); });
    system.A.data[0][0] = 0.0; // 0/0 or ±inf in x(0) from the first sweep on
    system.A.data[35][0] = NEGATIVE_PAYLOAD_NAN;
    const JacobiPlan plan = planJacobi(system.A, GetParam());
    Vector prev = system.x;
    for (int sweep = 1; sweep <= 3; ++sweep) {
        Vector expected{std::vector<double>(prev.data.size())};
        Vector actual{std::vector<double>(prev.data.size())};
        Vector withResiduals{std::vector<double>(prev.data.size())};
        std::vector<double> residuals(prev.data.size());
        referenceSweepJacobi(system.A, system.b, prev, expected);
        sweepJacobi(plan, system.A, system.b, prev, actual);
        sweepJacobi(plan, system.A, system.b, prev, withResiduals, residuals.data());
        for (const Vector* swept : {&actual, &withResiduals})
            ASSERT_EQ(std::memcmp(expected.data.data(), swept->data.data(),
                                  expected.data.size() * sizeof(double)),
                      0)
                << "sweep " << sweep;
        for (int k = 0; k < system.A.n(); ++k) {
            const double plain = rowResidual(system.A, system.b, k, prev);
            EXPECT_TRUE(sameMagnitude(plain, residuals[k])) << "sweep " << sweep << " row " << k;
        }
        prev = std::move(actual);
    }
}

// A lane form's blocks shared by a team: the same bits and residuals as the form alone, on a
// system whose last block is partial, with nans of both signs and payloads, from one sweep to
// the next, whichever thread takes a block.
class SharedJacobiIdentity : public testing::TestWithParam<JacobiForm> {};

TEST_P(SharedJacobiIdentity, SharedByATeamTheSameBitsAsAlone)
{
    const std::vector<JacobiForm> forms = availableJacobiForms();
    if (std::find(forms.begin(), forms.end(), GetParam()) == forms.end())
        GTEST_SKIP() << "this processor lacks the " << jacobiFormName(GetParam())
                     << ": its shared sweeps were not compared";
    std::mt19937_64 random(78);
    LinearSystem system = systemOf(300, [&] { return randomValue(random); });
    system.A.data[0][0] = 0.0;
    system.A.data[297][3] = NEGATIVE_PAYLOAD_NAN;
    const JacobiPlan alone = planJacobi(system.A, GetParam());
    WorkerTeam team(3);
    JacobiPlan shared = alone;
    shared.team = &team;
    const std::size_t n = system.x.data.size();
    Vector prev = system.x;
    for (int sweep = 1; sweep <= 6; ++sweep) {
        Vector expected{std::vector<double>(n)};
        Vector actual{std::vector<double>(n)};
        std::vector<double> expectedResiduals(n);
        std::vector<double> residuals(n);
        sweepJacobi(alone, system.A, system.b, prev, expected, expectedResiduals.data());
        sweepJacobi(shared, system.A, system.b, prev, actual, residuals.data());
        ASSERT_EQ(std::memcmp(expected.data.data(), actual.data.data(), n * sizeof(double)), 0)
            << "sweep " << sweep;
        ASSERT_EQ(std::memcmp(expectedResiduals.data(), residuals.data(), n * sizeof(double)), 0)
            << "sweep " << sweep;
        prev = std::move(actual);
    }
}

std::string formTestName(const testing::TestParamInfo<JacobiForm>& info)
{
    std::string name = jacobiFormName(info.param);
    std::erase_if(name, [](char c) { return !std::isalnum(c); });
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryForm, JacobiFormIdentity,
                         testing::Values(JacobiForm::ROW_BLOCKS, JacobiForm::AVX2_LANES,
                                         JacobiForm::AVX512_LANES),
                         formTestName);

INSTANTIATE_TEST_SUITE_P(LaneForms, SharedJacobiIdentity,
                         testing::Values(JacobiForm::AVX2_LANES, JacobiForm::AVX512_LANES),
                         formTestName);

} // namespace

namespace {

// Everything a run hands its observer, in order, each iterate's bits and each change's.
class CallLog : public SweepObserver {
  public:
    void iterateDone(int sweep, const Vector& iterate, double change) override
    {
        calls.push_back({sweep, change, iterate.data});
    }
    bool wantsResiduals() const override { return true; }
    void residualFormed(int entry, double largest) override
    {
        calls.push_back({-1 - entry, largest, {}});
    }

    struct Call {
        int what; // the sweep of an iterate, or -1 - the entry of a residual
        double value;
        std::vector<double> values;
    };
    std::vector<Call> calls;
};

struct SharedRun {
    std::string name;
    Iteration iteration;
    StopRule stop;
    bool diverges;
};

void PrintTo(const SharedRun& c, std::ostream* os) { *os << c.name; }

class SharedSolve : public testing::TestWithParam<SharedRun> {};

// A run with a team, each next sweep under way (Jacobi's lane blocks shared, any other sweep
// whole on one of the team's threads) while the observer takes the iterate before: the same
// calls, iterates and outcome as the run alone, whether it meets its precision, runs out of
// sweeps or turns to infinities and nans.
TEST_P(SharedSolve, TheObserverSeesWhatItSeesOfTheRunAlone)
{
    const SharedRun& run = GetParam();
    std::mt19937_64 random(90);
    LinearSystem system =
        systemOf(300, [&] { return std::uniform_real_distribution<double>(-1.0, 1.0)(random); });
    for (int k = 0; k < 300; ++k)
        system.A.data[k][k] = run.diverges ? 1e-3 : 200.0;
    CallLog alone;
    SweepObserver* const aloneObservers[] = {&alone};
    const SolveOutcome aloneOutcome = solve(system, run.iteration, run.stop, aloneObservers);
    CallLog shared;
    SweepObserver* const sharedObservers[] = {&shared};
    Engine threads(3);
    const SolveOutcome sharedOutcome = solve(*operatorOf(system, &threads), system.b, system.x,
                                             run.iteration, run.stop, sharedObservers);
    ASSERT_EQ(sharedOutcome.sweeps, aloneOutcome.sweeps);
    ASSERT_EQ(sharedOutcome.reason, aloneOutcome.reason);
    ASSERT_EQ(std::memcmp(sharedOutcome.last.data.data(), aloneOutcome.last.data.data(),
                          300 * sizeof(double)),
              0);
    ASSERT_EQ(shared.calls.size(), alone.calls.size());
    for (std::size_t i = 0; i < alone.calls.size(); ++i) {
        const CallLog::Call& a = alone.calls[i];
        const CallLog::Call& s = shared.calls[i];
        ASSERT_EQ(s.what, a.what) << "call " << i;
        ASSERT_EQ(std::memcmp(&s.value, &a.value, sizeof a.value), 0) << "call " << i;
        ASSERT_EQ(s.values.size(), a.values.size()) << "call " << i;
        if (!a.values.empty()) { // a residual's call has none
            ASSERT_EQ(
                std::memcmp(s.values.data(), a.values.data(), a.values.size() * sizeof(double)), 0)
                << "call " << i;
        }
    }
}

std::vector<SharedRun> sharedRuns()
{
    std::vector<SharedRun> runs;
    // Chebyshev's semi-iteration sweeps on the team as the stationary methods do, and mixes the
    // iterates on this thread; its iteration is not linear, so it has no error test. Jacobi's
    // eigenvalues here lie well within [-0.2, 0.2], SSOR's within [0, 0.3].
    const struct {
        const char* name;
        Iteration iteration;
        bool linear = true;
    } methods[] = {
        {"Jacobi", Iteration{Method::JACOBI}},
        {"GaussSeidel", Iteration{Method::GAUSS_SEIDEL}},
        {"Sor", Iteration{Method::SOR, 1.3}},
        {"ChebyshevOverJacobi",
         Iteration{.method = Method::CHEBYSHEV, .spectrum = {-0.2, 0.2, false}}, false},
        {"ChebyshevOverSsor",
         Iteration{
             .method = Method::CHEBYSHEV, .omega = 1.3, .over = Method::SSOR, .spectrum = {0, 0.3}},
         false},
    };
    for (const auto& [name, iteration, linear] : methods) {
        const std::string method = name;
        runs.push_back({method + "MeetsItsPrecision", iteration, StopRule{1e-12}, false});
        runs.push_back({method + "RunsOutOfSweeps", iteration, StopRule{-1, 17}, false});
        runs.push_back({method + "StopsAtItsResidual", iteration,
                        StopRule{1e-9, 1000, StopTest::RESIDUAL}, false});
        if (linear)
            runs.push_back({method + "StopsAtItsError", iteration,
                            StopRule{1e-9, 1000, StopTest::ERROR}, false});
        runs.push_back({method + "TurnsToNans", iteration, StopRule{1e-3, 2000}, true});
    }
    // BiCGStab's products and dot products run on this thread; its preconditioner's sweeps run
    // on the team's (Jacobi's lane blocks shared), and its breakdown on a matrix near singular
    // comes at the same step.
    const std::pair<const char*, Iteration> krylov[] = {
        {"Bicgstab", Iteration{Method::BICGSTAB}},
        {"BicgstabByJacobi",
         Iteration{.method = Method::BICGSTAB, .preconditioner = Method::JACOBI}},
        {"BicgstabBySsor",
         Iteration{.method = Method::BICGSTAB, .omega = 1.2, .preconditioner = Method::SSOR}},
    };
    for (const auto& [name, iteration] : krylov) {
        const std::string method = name;
        runs.push_back({method + "MeetsItsPrecision", iteration, StopRule{1e-12}, false});
        runs.push_back({method + "RunsOutOfSweeps", iteration, StopRule{-1, 3}, false});
        runs.push_back({method + "StopsAtItsResidual", iteration,
                        StopRule{1e-9, 1000, StopTest::RESIDUAL}, false});
        runs.push_back({method + "StopsOrBreaksDown", iteration, StopRule{1e-9, 300}, true});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Runs, SharedSolve, testing::ValuesIn(sharedRuns()), case_names::byName);

} // namespace

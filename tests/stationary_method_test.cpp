// The stationary method over each splitting: its steps are the plain sweeps, alone and with the
// sweep ahead on a team, and each splitting's inverse is the one its matrix has.
#include "methods/method_registry.h"
#include "methods/stationary_method.h"
#include "operators/dense_operator.h"
#include "operators/sparse_operator.h"
#include "operators/sweep_terms.h"
#include "platform/worker_team.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace itersolve;

namespace {

using ReferenceSweep = void (*)(const Matrix&, const Vector&, const Vector&, Vector&);

void referenceSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    referenceSweepSor(A, b, prev, cur, 1.25);
}

void referenceWeightedJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    referenceSweepWeightedJacobi(A, b, prev, cur, 0.75);
}

void referenceSsor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    referenceSweepSsor(A, b, prev, cur, 1.25);
}

struct SplittingCase {
    Iteration iteration;
    ReferenceSweep reference;
};

const SplittingCase SPLITTINGS[] = {
    {Iteration{Method::JACOBI}, referenceSweepJacobi},
    {Iteration{Method::GAUSS_SEIDEL}, referenceSweepGaussSeidel},
    {Iteration{Method::SOR, 1.25}, referenceSor},
    {Iteration{.method = Method::WEIGHTED_JACOBI, .weight = 0.75}, referenceWeightedJacobi},
    {Iteration{Method::SSOR, 1.25}, referenceSsor},
};

LinearSystem dominantSystem(int n, unsigned seed)
{
    std::mt19937_64 random(seed);
    LinearSystem system =
        systemOf(n, [&] { return std::uniform_real_distribution<double>(-1.0, 1.0)(random); });
    for (int k = 0; k < n; ++k)
        system.A.data[k][k] = n;
    return system;
}

// Each step's iterate, and the residual of the iterate before where the step forms it, against
// the plain sweep: alone, with every next sweep under way on a team while the iterate is read,
// and on the same matrix's sparse rows (whose entries are all stored, none a zero).
TEST(StationaryMethod, StepsAreThePlainSweepsAloneAheadAndSparse)
{
    const LinearSystem system = dominantSystem(70, 3);
    const SparseMatrix sparse = sparseOf(system.A, [](double) { return true; });
    WorkerTeam team(3);
    const DenseOperator alone(system.A, nullptr);
    const DenseOperator shared(system.A, &team);
    const SparseOperator rows(sparse);
    for (const SplittingCase& c : SPLITTINGS)
        for (const SystemOperator* engine : {static_cast<const SystemOperator*>(&alone),
                                             static_cast<const SystemOperator*>(&shared),
                                             static_cast<const SystemOperator*>(&rows)}) {
            const SystemOperator& A = *engine;
            StationaryMethod method(splittingOf(c.iteration), A, system.b);
            method.begin(system.x, true, ResidualFigures::NONE);
            Vector expected = system.x;
            for (int sweep = 1; sweep <= 6; ++sweep) {
                const Vector before = expected;
                c.reference(system.A, system.b, before, expected);
                const StepReport report = method.step();
                ASSERT_EQ(method.current().data, expected.data)
                    << namesOf(c.iteration.method).option << " sweep " << sweep;
                EXPECT_EQ(report.change, largestChange(before, expected));
                if (report.residualBefore) {
                    EXPECT_TRUE(sameMagnitude(*report.residualBefore,
                                              plainLargestResidual(system.A, system.b, before)));
                }
                method.lookAhead();
            }
            EXPECT_EQ(method.takeCurrent().data, expected.data);
        }
}

// z = P^-1 r for P = D, D + L and D / omega + L, by a forward substitution of its own. The
// entries are small dyadic numbers and the diagonal powers of two, so every value is exact.
TEST(Splitting, InverseIsTheSplittingMatrixs)
{
    const int n = 6;
    std::mt19937 random(11);
    Matrix A;
    createMatrixRows(A, n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            A.data[k][j] =
                j == k ? 4.0 : static_cast<double>(static_cast<int>(random() % 5) - 2) / 2;
    const Vector r{{1, -2, 0.5, 3, -1, 2}};
    const SparseMatrix sparse = sparseOf(A, [](double a) { return a != 0; });
    const DenseOperator dense(A, nullptr);
    const SparseOperator rows(sparse);
    for (const auto& [omega, lower] : {std::pair{0.0, false}, {1.0, true}, {0.5, true}}) {
        Vector expected{std::vector<double>(n)};
        for (int k = 0; k < n; ++k) {
            double value = r.data[k];
            for (int j = 0; lower && j < k; ++j)
                value -= A.data[k][j] * expected.data[j];
            expected.data[k] = omega == 0 ? value / A.data[k][k] : value / (A.data[k][k] / omega);
        }
        const Iteration iteration = omega == 0   ? Iteration{Method::JACOBI}
                                    : omega == 1 ? Iteration{Method::GAUSS_SEIDEL}
                                                 : Iteration{Method::SOR, omega};
        for (const SystemOperator* op : {static_cast<const SystemOperator*>(&dense),
                                         static_cast<const SystemOperator*>(&rows)}) {
            Vector z;
            splittingOf(iteration)->applyInverse(*op, r, z);
            EXPECT_EQ(z.data, expected.data) << namesOf(iteration.method).option;
        }
    }
}

// A method that cannot go on ends the run with its last iterate and says why.
class BreaksDownAtThirdStep final : public IterativeMethod {
  public:
    void begin(const Vector& x0, bool, ResidualFigures) override { x_ = x0; }
    StepReport step() override
    {
        if (++steps_ == 3)
            return {0, std::nullopt, true};
        x_.data[0] += 1;
        return {1, std::nullopt, false};
    }
    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return x_; }

  private:
    Vector x_;
    int steps_ = 0;
};

TEST(Solver, ABreakdownEndsTheRunWithoutAResult)
{
    Matrix A;
    createMatrixRows(A, 1);
    A.data[0][0] = 1;
    const DenseOperator op(A, nullptr);
    BreaksDownAtThirdStep method;
    const SolveOutcome outcome = solve(method, op, Vector{{5}}, Vector{{0}}, StopRule{0}, {});
    EXPECT_EQ(outcome.reason, StopReason::BREAKDOWN);
    EXPECT_EQ(outcome.sweeps, 2);
    EXPECT_EQ(outcome.last.data, std::vector<double>{2});
    EXPECT_FALSE(hasResult(outcome.reason, StopTest::CHANGE));
}

} // namespace

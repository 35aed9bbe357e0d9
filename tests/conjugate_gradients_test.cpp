// Conjugate gradients against exact rational arithmetic: on a 3 × 3 symmetric positive definite
// system its iterates are those of the exact method to rounding, and the third is the solution.
#include "methods/method_registry.h"
#include "operators/dense_operator.h"
#include "operators/sparse_operator.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace itersolve;

namespace {

Matrix threeByThree()
{
    Matrix A;
    createMatrixRows(A, 3);
    A.data[0] = {4, 1, 0};
    A.data[1] = {1, 3, 1};
    A.data[2] = {0, 1, 2};
    return A;
}

// From x = 0 towards b = (1, 2, 3), worked out in fractions: x1 = (7, 14, 21) / 25,
// x2 = (16, 107, 423) / 325, x3 = (2, 1, 13) / 9, the solution, after which r = 0.
const std::vector<std::vector<double>> EXACT_ITERATES = {
    {7.0 / 25, 14.0 / 25, 21.0 / 25},
    {16.0 / 325, 107.0 / 325, 423.0 / 325},
    {2.0 / 9, 1.0 / 9, 13.0 / 9},
};

TEST(ConjugateGradients, AreTheExactMethodToRoundingAndEndInThreeSteps)
{
    const Matrix A = threeByThree();
    const SparseMatrix sparse = sparseOf(A, [](double a) { return a != 0; });
    const DenseOperator dense(A, nullptr);
    const SparseOperator rows(sparse);
    const Vector b{{1, 2, 3}};
    for (const SystemOperator* op :
         {static_cast<const SystemOperator*>(&dense), static_cast<const SystemOperator*>(&rows)}) {
        const std::unique_ptr<IterativeMethod> cg = makeMethod(Iteration{Method::CG}, *op, b);
        cg->begin(Vector{{0, 0, 0}}, false, ResidualFigures::NONE);
        for (const std::vector<double>& exact : EXACT_ITERATES) {
            const StepReport report = cg->step();
            ASSERT_FALSE(report.breakdown);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(cg->current().data[k], exact[static_cast<std::size_t>(k)], 1e-15);
        }
        // The residual is zero to rounding: what is left to change is below the last digits.
        const StepReport after = cg->step();
        EXPECT_FALSE(after.breakdown);
        EXPECT_LT(after.change, 1e-15);
    }
}

// Preconditioned by Jacobi's or SSOR's splitting (both symmetric for a symmetric A), the method
// still ends in three steps on the 3 × 3 system, at its solution.
TEST(ConjugateGradients, PreconditionedEndInThreeStepsToo)
{
    const Matrix A = threeByThree();
    const SparseMatrix sparse = sparseOf(A, [](double a) { return a != 0; });
    const DenseOperator dense(A, nullptr);
    const SparseOperator rows(sparse);
    const Vector b{{1, 2, 3}};
    for (const Iteration& iteration :
         {Iteration{.method = Method::CG, .preconditioner = Method::JACOBI},
          Iteration{.method = Method::CG, .omega = 1.2, .preconditioner = Method::SSOR},
          Iteration{
              .method = Method::CG, .weight = 0.5, .preconditioner = Method::WEIGHTED_JACOBI}})
        for (const SystemOperator* op : {static_cast<const SystemOperator*>(&dense),
                                         static_cast<const SystemOperator*>(&rows)}) {
            const std::unique_ptr<IterativeMethod> cg = makeMethod(iteration, *op, b);
            cg->begin(Vector{{0, 0, 0}}, false, ResidualFigures::NONE);
            for (int step = 0; step < 3; ++step)
                ASSERT_FALSE(cg->step().breakdown);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(cg->current().data[k],
                            EXACT_ITERATES.back()[static_cast<std::size_t>(k)], 1e-14)
                    << namesOf(*iteration.preconditioner).option;
        }
}

// The change test ends the run once a step changes nothing more than the precision; an
// indefinite matrix's direction without curvature is a breakdown, never a nan.
TEST(ConjugateGradients, StopByTheChangeAndBreakDownWithoutCurvature)
{
    const Matrix A = threeByThree();
    const DenseOperator op(A, nullptr);
    const Vector b{{1, 2, 3}};
    const SolveOutcome solved =
        solve(op, b, Vector{{0, 0, 0}}, Iteration{Method::CG}, StopRule{1e-12}, {});
    EXPECT_EQ(solved.reason, StopReason::CHANGE_MET);
    EXPECT_LE(solved.sweeps, 5);
    EXPECT_NEAR(solved.last.data[2], 13.0 / 9, 1e-15);

    // ((1, 2), (2, 1)) has the eigenvalues 3 and -1; from x = 0 towards b = (1, -1), the first
    // direction is an eigenvector of -1: p·Ap = -2.
    Matrix indefinite;
    createMatrixRows(indefinite, 2);
    indefinite.data[0] = {1, 2};
    indefinite.data[1] = {2, 1};
    const DenseOperator across(indefinite, nullptr);
    const SolveOutcome broken =
        solve(across, Vector{{1, -1}}, Vector{{0, 0}}, Iteration{Method::CG}, StopRule{1e-12}, {});
    EXPECT_EQ(broken.reason, StopReason::BREAKDOWN);
    EXPECT_EQ(broken.sweeps, 0);
    EXPECT_EQ(broken.last.data, (std::vector<double>{0, 0}));
}

} // namespace

// The system's operator in both of its forms: the products, residuals and reductions in their
// documented order, checked against plain loops, and the engine's jobs with their last step.
#include "operators/dense_operator.h"
#include "operators/sparse_operator.h"
#include "platform/worker_team.h"
#include "reference/reference_forms.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace itersolve;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A system whose entries are small integers (a third of them zero), so that every product and
// every partial sum is exact and the plain loops' values are the true ones.
LinearSystem integerSystem(int n, unsigned seed)
{
    std::mt19937 random(seed);
    return systemOf(n, [&] {
        return static_cast<double>(static_cast<int>(random() % 9) - 4) * (random() % 3 != 0);
    });
}

// (A x)(k) as the plain row loop adds it, from the first column on.
Vector plainProduct(const Matrix& A, const Vector& x)
{
    Vector y{std::vector<double>(x.data.size())};
    for (int k = 0; k < A.n(); ++k) {
        double value = A.data[k][0] * x.data[0];
        for (int j = 1; j < A.n(); ++j)
            value += A.data[k][j] * x.data[j];
        y.data[k] = value;
    }
    return y;
}

TEST(SystemOperator, BothFormsMultiplyAndFormResidualsAsThePlainLoops)
{
    for (const int n : {1, 2, 7, 40}) {
        const LinearSystem system = integerSystem(n, static_cast<unsigned>(n));
        const SparseMatrix sparse = sparseOf(system.A, [](double a) { return a != 0; });
        const DenseOperator dense(system.A, nullptr);
        const SparseOperator rows(sparse);
        const Vector expected = plainProduct(system.A, system.x);
        for (const SystemOperator* A : {static_cast<const SystemOperator*>(&dense),
                                        static_cast<const SystemOperator*>(&rows)}) {
            Vector y;
            A->multiply(system.x, y);
            ASSERT_EQ(y.data, expected.data) << n;
            Vector r;
            A->residual(system.b, system.x, r);
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(r.data[k], system.b.data[k] - expected.data[k]) << n << " row " << k;
            EXPECT_TRUE(sameMagnitude(A->largestResidual(system.b, system.x),
                                      plainLargestResidual(system.A, system.b, system.x)));
        }
    }
}

// Each row's entries as a library takes them: those not zero in column order, the diagonal among
// them even where it is zero (on the diagonal of an integer system a third of them are), the
// same from both forms as a plain loop over the dense rows finds them.
TEST(SystemOperator, BothFormsGiveEachRowsEntriesInColumnOrder)
{
    for (const int n : {1, 2, 7, 40}) {
        const LinearSystem system = integerSystem(n, static_cast<unsigned>(n) + 100);
        const SparseMatrix sparse = sparseOf(system.A, [](double a) { return a != 0; });
        const DenseOperator dense(system.A, nullptr);
        const SparseOperator rows(sparse);
        for (int k = 0; k < n; ++k) {
            std::vector<int> columns;
            std::vector<double> values;
            for (int j = 0; j < n; ++j)
                if (j == k || system.A.data[k][j] != 0) {
                    columns.push_back(j);
                    values.push_back(system.A.data[k][j]);
                }
            for (const SystemOperator* A : {static_cast<const SystemOperator*>(&dense),
                                            static_cast<const SystemOperator*>(&rows)}) {
                std::vector<int> givenColumns = {-1};
                std::vector<double> givenValues = {-1};
                A->rowEntries(k, givenColumns, givenValues);
                EXPECT_EQ(givenColumns, columns) << n << " row " << k;
                EXPECT_EQ(givenValues, values) << n << " row " << k;
            }
        }
    }
}

// Where the order of the additions shows, the products are added from the first column on.
TEST(SystemOperator, ProductsAreAddedInColumnOrder)
{
    Matrix A;
    createMatrixRows(A, 3);
    A.data[0] = {1e16, 1, -1e16};
    A.data[1] = {0, 1, 0};
    A.data[2] = {0, 0, 1};
    const Vector x{{1, 1, 1}};
    const SparseMatrix sparse = sparseOf(A, [](double a) { return a != 0; });
    Vector dense;
    Vector rows;
    DenseOperator(A, nullptr).multiply(x, dense);
    SparseOperator(sparse).multiply(x, rows);
    EXPECT_EQ(dense.data[0], 0.0); // (1e16 + 1) - 1e16: the 1 is lost in the first sum
    EXPECT_EQ(rows.data[0], 0.0);
}

TEST(SystemOperator, DotAddsTheProductsInIndexOrder)
{
    Matrix A;
    createMatrixRows(A, 1);
    const DenseOperator op(A, nullptr);
    EXPECT_EQ(op.dot(Vector{}, Vector{}), 0.0);
    EXPECT_EQ(op.dot(Vector{{1e16, 1, -1e16}}, Vector{{1, 1, 1}}), 0.0);
    EXPECT_EQ(op.dot(Vector{{1e16, -1e16, 1}}, Vector{{1, 1, 1}}), 1.0);
    EXPECT_EQ(op.dot(Vector{{2, -3}}, Vector{{4, 5}}), -7.0);
    EXPECT_EQ(op.dot(Vector{{1, inf}}, Vector{{1, -1}}), -inf);
    EXPECT_TRUE(std::isnan(op.dot(Vector{{inf, 1}}, Vector{{0, 1}})));
    // Both factors not numbers: the first one's nan, as every product of the program takes it.
    const double negativeNan = -nan;
    EXPECT_TRUE(sameBits(op.dot(Vector{{negativeNan}}, Vector{{nan}}), negativeNan));
}

// A job's parts all run once, then its last step, whether run at once or ahead on a team.
TEST(SystemOperator, AJobsLastStepFollowsEveryPart)
{
    Matrix A;
    createMatrixRows(A, 2);
    WorkerTeam team(3);
    const DenseOperator alone(A, nullptr);
    const DenseOperator shared(A, &team);
    EXPECT_FALSE(alone.worksAhead());
    EXPECT_TRUE(shared.worksAhead());
    for (const DenseOperator* op : {&alone, &shared}) {
        std::vector<std::atomic<int>> runs(16);
        int partsSeen = -1;
        const EngineJob job{16, [&](int part) { ++runs[static_cast<std::size_t>(part)]; },
                            [&] {
                                partsSeen = 0;
                                for (const std::atomic<int>& count : runs)
                                    partsSeen += count.load();
                            }};
        op->run(job);
        EXPECT_EQ(partsSeen, 16);
        if (op->worksAhead()) {
            partsSeen = -1;
            std::fill(runs.begin(), runs.end(), 0);
            JobAhead ahead(*op, job);
            ahead.finish();
            EXPECT_EQ(partsSeen, 16);
        }
    }
}

} // namespace

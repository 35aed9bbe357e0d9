// A direct solve: A x = b by a sparse factorisation of A's entries, in one step, for the answer
// that the iterations are measured against. A symmetric matrix with a positive diagonal is
// factorised as P A Pᵀ = L D Lᵀ in the fill-reducing order of AMD, taken where every pivot of D
// is positive (then it is Cholesky's factorisation, stable without pivoting); any other matrix as
// P A Q = L U with partial pivoting, its columns in COLAMD's order. Both come from Eigen, whose
// arithmetic is that of the processor it runs on: the same bits on every processor are not
// promised. The factors' memory is known before either starts (factorBytes); a pivot within
// rounding of zero is a breakdown that names it, never an answer.
#include "methods/factor_fill.h"
#include "methods/iterative_method.h"
#include "methods/method_registry.h"
#include "operators/sweep_terms.h"
#include "operators/system_operator.h"
#include "records/byte_size.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace itersolve {

namespace {

using ColumnMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using RowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
using Order = Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int>;

// What each factorisation takes beyond its factors' entries, per entry of A and per equation: the
// copies of A (ours in Eigen's two forms, the library's own in its order), the orderings' work
// (AMD's and COLAMD's graphs of A), the solve's vectors and the supernodes' panels of the LU.
constexpr std::uint64_t LDLT_BYTES_PER_ENTRY = 12; // a value and its row
constexpr std::uint64_t LDLT_BYTES_PER_A_ENTRY = 56;
constexpr std::uint64_t LDLT_BYTES_PER_EQUATION = 136;
// L U keeps each factor's values and rows in arrays that grow by half as they fill, the old one
// copied across: at most 1.5 times a factor's values (8 bytes), counted twice for L's diagonal
// blocks, and its rows (4 bytes) for each of L and U, and one array's copy besides.
constexpr std::uint64_t LU_BYTES_PER_BOUND_ENTRY = 64;
constexpr std::uint64_t LU_BYTES_PER_A_ENTRY = 80;
constexpr std::uint64_t LU_BYTES_PER_EQUATION = 704;

// a × b + c × d + e × f, or UINT64_MAX where that could not be held.
std::uint64_t bytesOf(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
                      std::uint64_t e, std::uint64_t f)
{
    std::uint64_t ab = 0;
    std::uint64_t cd = 0;
    std::uint64_t ef = 0;
    std::uint64_t sum = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(c, d, &cd) ||
        __builtin_mul_overflow(e, f, &ef) || __builtin_add_overflow(ab, cd, &sum) ||
        __builtin_add_overflow(sum, ef, &sum))
        return UINT64_MAX;
    return sum;
}

// Whether Eigen's int indices can hold A's entries.
bool indexable(const SparseMatrix& A)
{
    return A.nonzeros() <= INT_MAX && A.value.size() < INT_MAX;
}

// A's entries in Eigen's form, row by row as they are kept, the diagonal in its place.
RowMatrix eigenRows(const SparseMatrix& A)
{
    const int n = A.n();
    RowMatrix rows(n, n);
    rows.resizeNonZeros(static_cast<Eigen::Index>(A.value.size()) + n);
    int* start = rows.outerIndexPtr();
    int* column = rows.innerIndexPtr();
    double* value = rows.valuePtr();
    int e = 0;
    const auto take = [&](std::uint32_t j, double a) {
        column[e] = static_cast<int>(j);
        value[e++] = a;
    };
    for (int k = 0; k < n; ++k) {
        start[k] = e;
        std::size_t p = A.rowStart[k];
        for (; p < A.upperStart[k]; ++p)
            take(A.column[p], A.value[p]);
        take(static_cast<std::uint32_t>(k), A.diagonal[k]);
        for (; p < A.rowStart[k + 1]; ++p)
            take(A.column[p], A.value[p]);
    }
    start[n] = e;
    return rows;
}

// The same by columns, and whether A is its own transpose, entry for entry.
struct EigenForm {
    ColumnMatrix columns;
    bool symmetric = false;
};

EigenForm eigenForm(const SparseMatrix& A)
{
    const RowMatrix rows = eigenRows(A);
    EigenForm form{rows, false};
    const auto nonzeros = static_cast<std::size_t>(rows.nonZeros());
    const auto n = static_cast<std::size_t>(A.n());
    form.symmetric =
        std::equal(rows.outerIndexPtr(), rows.outerIndexPtr() + n + 1,
                   form.columns.outerIndexPtr()) &&
        std::equal(rows.innerIndexPtr(), rows.innerIndexPtr() + nonzeros,
                   form.columns.innerIndexPtr()) &&
        std::equal(rows.valuePtr(), rows.valuePtr() + nonzeros, form.columns.valuePtr());
    return form;
}

bool positiveDiagonal(const SparseMatrix& A)
{
    return std::all_of(A.diagonal.begin(), A.diagonal.end(), [](double d) { return d > 0; });
}

// Whether the symmetric factorisation is the one to try first.
bool choleskyFirst(const SparseMatrix& A, const EigenForm& form)
{
    return form.symmetric && positiveDiagonal(A);
}

ColumnPattern patternOf(const ColumnMatrix& columns)
{
    const auto n = static_cast<std::size_t>(columns.cols());
    return {{columns.outerIndexPtr(), n + 1},
            {columns.innerIndexPtr(), static_cast<std::size_t>(columns.nonZeros())}};
}

std::span<const int> indicesOf(const Order& order)
{
    return {order.indices().data(), static_cast<std::size_t>(order.indices().size())};
}

// The bytes of L D Lᵀ in AMD's order, as Eigen's SimplicialLDLT takes it (its own AMD gives the
// same order: the ordering is a function of the pattern).
std::uint64_t choleskyBytes(const ColumnMatrix& columns)
{
    Order inverse;
    Eigen::AMDOrdering<int>()(columns, inverse);
    const Order order = inverse.inverse();
    const std::uint64_t entries = choleskyEntries(patternOf(columns), indicesOf(order));
    return bytesOf(entries, LDLT_BYTES_PER_ENTRY, static_cast<std::uint64_t>(columns.nonZeros()),
                   LDLT_BYTES_PER_A_ENTRY, static_cast<std::uint64_t>(columns.cols()),
                   LDLT_BYTES_PER_EQUATION);
}

// The most that P A Q = L U can take in COLAMD's order, as Eigen's SparseLU takes it.
std::uint64_t luBytes(const ColumnMatrix& columns)
{
    Order order;
    Eigen::COLAMDOrdering<int>()(columns, order);
    const std::uint64_t bound = normalEquationsEntries(patternOf(columns), indicesOf(order));
    return bytesOf(bound, LU_BYTES_PER_BOUND_ENTRY, static_cast<std::uint64_t>(columns.nonZeros()),
                   LU_BYTES_PER_A_ENTRY, static_cast<std::uint64_t>(columns.cols()),
                   LU_BYTES_PER_EQUATION);
}

// A pivot no larger than this is within the rounding of A's entries to zero: n roundings of the
// largest entry.
double negligiblePivot(const ColumnMatrix& columns)
{
    double largest = 0;
    for (Eigen::Index e = 0; e < columns.nonZeros(); ++e)
        largest = std::max(largest, std::fabs(columns.valuePtr()[e]));
    return static_cast<double>(columns.cols()) * DBL_EPSILON * largest;
}

// Eigen's SparseLU, its arrays started at A's size rather than twenty times it (so that their
// growth alone decides what they take), and its pivots at hand.
class PivotingLu final : public Eigen::SparseLU<ColumnMatrix, Eigen::COLAMDOrdering<int>> {
  public:
    PivotingLu() { m_perfv.fillfactor = 1; }

    double smallestPivot() const
    {
        double smallest = INFINITY;
        for (Eigen::Index j = 0; j < cols(); ++j)
            for (SCMatrix::InnerIterator it(m_Lstore, j); it; ++it)
                if (it.index() == j) {
                    smallest = std::min(smallest, std::fabs(it.value()));
                    break;
                }
        return smallest;
    }
};

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class DirectSolve final : public IterativeMethod {
  public:
    DirectSolve(const SystemOperator& A, const Vector& b, std::uint64_t budget)
        : A_(A), b_(b), budget_(budget)
    {
    }

    void begin(const Vector& x0, bool, ResidualFigures) override { x_ = x0; }

    StepReport step() override
    {
        const SparseMatrix& A = A_.compressedRows();
        if (!indexable(A))
            return brokenDown("the matrix has more entries than the factorisation can index");
        for (int k = 0; k < A.n(); ++k)
            if (!std::isfinite(A.diagonal[k]) ||
                !std::all_of(A.value.begin() + static_cast<std::ptrdiff_t>(A.rowStart[k]),
                             A.value.begin() + static_cast<std::ptrdiff_t>(A.rowStart[k + 1]),
                             [](double a) { return std::isfinite(a); }))
                return brokenDown("row " + std::to_string(k + 1) + " has an entry not finite");
        const EigenForm form = eigenForm(A);
        const Eigen::Map<const Eigen::VectorXd> b(b_.data.data(), b_.n());
        const double negligible = negligiblePivot(form.columns);
        if (choleskyFirst(A, form)) {
            Eigen::SimplicialLDLT<ColumnMatrix, Eigen::Lower, Eigen::AMDOrdering<int>> ldlt(
                form.columns);
            if (ldlt.info() == Eigen::Success && ldlt.vectorD().minCoeff() > negligible)
                return solved(ldlt.solve(b), "by a Cholesky factorisation (L\u00b7D\u00b7L\u1d40)");
            // Not positive definite, or near singular: partial pivoting decides which.
            if (const std::uint64_t bytes = luBytes(form.columns); bytes > budget_)
                return brokenDown("the matrix is symmetric but not positive definite, and its LU "
                                  "factors could take " +
                                  byteSize(bytes) + ", more than the budget of " +
                                  byteSize(budget_) + " (--max-memory)");
        }
        PivotingLu lu;
        lu.compute(form.columns);
        if (lu.info() != Eigen::Success)
            return brokenDown(lu.lastErrorMessage().starts_with("THE MATRIX IS STRUCTURALLY")
                                  ? "the matrix is singular (a column has no pivot)"
                                  : "the LU factorisation could not get its memory");
        if (const double pivot = lu.smallestPivot(); !(pivot > negligible))
            return brokenDown("the matrix is numerically singular (its smallest pivot, " +
                              numberText(pivot) + ", is within rounding of zero, " +
                              numberText(negligible) + ")");
        return solved(lu.solve(b), "by an LU factorisation with partial pivoting");
    }

    const Vector& current() const override { return x_; }
    Vector takeCurrent() override { return std::move(x_); }

  private:
    StepReport solved(const Eigen::VectorXd& x, std::string how)
    {
        Vector answer{std::vector<double>(x.data(), x.data() + x.size())};
        const double change = largestChange(x_, answer);
        x_ = std::move(answer);
        return {change, std::nullopt, false, true, std::move(how)};
    }

    static StepReport brokenDown(std::string why)
    {
        return {0, std::nullopt, true, false, std::move(why)};
    }

    const SystemOperator& A_;
    const Vector& b_;
    std::uint64_t budget_;
    Vector x_;
};

} // namespace

std::uint64_t factorBytes(const SystemOperator& A)
{
    const SparseMatrix& entries = A.compressedRows();
    if (!indexable(entries))
        return UINT64_MAX;
    const EigenForm form = eigenForm(entries);
    return choleskyFirst(entries, form) ? choleskyBytes(form.columns) : luBytes(form.columns);
}

std::unique_ptr<IterativeMethod> directSolve(const Iteration& iteration, const SystemOperator& A,
                                             const Vector& b)
{
    return std::make_unique<DirectSolve>(A, b, iteration.memoryBudget);
}

} // namespace itersolve

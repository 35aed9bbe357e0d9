/*
 * Plain scalar versions of matrix row reading, of the iterative sweeps and of vector printing, and
 * the comparisons that hold the program's faster forms to them bit for bit. The sweeps share one
 * row formula and differ in which iterate they hand it for the columns left and right of the
 * diagonal. firstSweepDifference pairs each fast sweep with its plain one, runs both from the same
 * iterate through firstDifference, and returns a text at the first mismatch; an empty text means
 * agreement. The printed form of each iterate is compared along the way.
 */
#include "reference_forms.h"

#include "methods/method_registry.h"
#include "methods/splitting.h"
#include "operators/dense_operator.h"
#include "operators/gauss_seidel_sweep.h"
#include "operators/sor_sweep.h"
#include "operators/sweep_terms.h"
#include "reading/system_file.h"
#include "solver/iterative_solver.h"
#include "support/streams.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace itersolve {

namespace {

// End of input closes a line too, so a last row without a line feed still counts as complete.
bool isLineEnd(int c) { return c == '\n' || c == EOF; }

// Vertical tab and form feed are left out: in "1 2\f\n3 4" the form feed does not start a run to
// the line end, so the row goes on and takes in 3 and 4.
bool isTrailingBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Consumes the blanks and, when it answers true, the line end as well.
bool onlyBlanksToLineEnd(std::FILE* file)
{
    int c = 0;
    do
        c = std::fgetc(file);
    while (isTrailingBlank(c));
    if (isLineEnd(c))
        return true;
    // One character of pushback is enough: the swallowed blanks need no restoring, since %lf skips
    // white space, but this character may be the first of the next number.
    std::ungetc(c, file);
    return false;
}

// When both factors are not numbers, the coefficient's sign and payload are the result.
double product(double a, double y) { return std::isnan(a) ? a : a * y; }

// Solves row k for its unknown, taking columns before k from left and columns after k from right.
// The terms are subtracted one by one in column order, because another order could round
// differently and change the bits. A zero on the diagonal is not caught and yields an infinity or
// a nan.
double referenceRowValue(const Matrix& A, const Vector& b, int k, const Vector& left,
                         const Vector& right)
{
    const Row& row = A.data[k];
    double value = b.data[k];
    for (int j = 0; j < k; ++j)
        value = value - product(row[j], left.data[j]);
    for (int j = k + 1; j < A.n(); ++j)
        value = value - product(row[j], right.data[j]);
    return value / row[k];
}

} // namespace

// The character right after a number is consumed whatever it is, so "1,2" gives two values, while
// in "1 ,2" the comma is pushed back and the next conversion fails with NO_NUMBER. Empty lines
// before the first number are skipped by %lf itself.
LineRead referenceReadMatrixLine(std::FILE* file, std::span<double> matrixLine)
{
    int col = 0;
    while (true) {
        double value = 0;
        if (std::fscanf(file, "%lf", &value) != 1)
            return {LineOutcome::NO_NUMBER};
        // Tested only once a further number has been read: with room for 2, "1 2 3" is TOO_LONG,
        // but "1 2 x" is NO_NUMBER.
        if (col == static_cast<int>(matrixLine.size()))
            return {LineOutcome::TOO_LONG};
        matrixLine[col++] = value;
        const int nextChar = std::fgetc(file);
        if (isLineEnd(nextChar) || (isTrailingBlank(nextChar) && onlyBlanksToLineEnd(file)))
            return {LineOutcome::VALUES, col};
    }
}

// Every row reads prev alone, so cur must be a different vector, or later rows would see values
// already replaced.
void referenceSweepJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = referenceRowValue(A, b, k, prev, prev);
}

void referenceSweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    // Rows must go upwards: row k reads from cur just the entries before k, which this loop has
    // already written.
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = referenceRowValue(A, b, k, cur, prev);
}

void referenceSweepSor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                       double omega)
{
    for (int k = 0; k < A.n(); ++k) {
        const double value = referenceRowValue(A, b, k, cur, prev);
        // The old value's share; with omega 1.5, an old value of 2 and a row value of 4, this is
        // -1, moved is 6 and the result 5.
        const double kept = (1 - omega) * prev.data[k];
        const double moved = omega * value;
        cur.data[k] = std::isnan(kept) ? kept : kept + moved; // the first nan, were both
    }
}

void referenceSweepWeightedJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                                  double weight)
{
    // cur first holds the full Jacobi step and is then blended in place, which works because the
    // blend of entry k needs no other entry.
    referenceSweepJacobi(A, b, prev, cur);
    for (int k = 0; k < cur.n(); ++k) {
        const double kept = (1 - weight) * prev.data[k];
        const double moved = weight * cur.data[k];
        cur.data[k] = std::isnan(kept) ? kept : kept + moved;
    }
}

// A forward SOR sweep into half, then a backward one into cur. The backward pass must run
// downwards, since row k takes the columns after k from cur, and it relaxes against half, not
// prev.
void referenceSweepSsor(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur,
                        double omega)
{
    Vector half{std::vector<double>(prev.data.size())};
    referenceSweepSor(A, b, prev, half, omega);
    for (int k = A.n() - 1; k >= 0; --k) {
        const double value = referenceRowValue(A, b, k, half, cur);
        const double kept = (1 - omega) * half.data[k];
        const double moved = omega * value;
        cur.data[k] = std::isnan(kept) ? kept : kept + moved;
    }
}

// Each value is followed by a comma and a blank, the last one too: 1.5 alone prints as
// "1.500000e+00, " and a line feed.
void referencePrintVector(const Vector& vector, std::FILE* out)
{
    for (double value : vector.data)
        std::fprintf(out, "%le, ", value);
    std::fputc('\n', out);
}

std::string printedBy(void (*print)(const Vector&, std::FILE*), const Vector& vector)
{
    OutputCapture out;
    print(vector, out.stream());
    return out.text();
}

namespace {

// Compares bits instead of values, so 0.0 and -0.0 differ, and two nans agree only with the same
// sign and payload.
std::string valueDifference(const Vector& expected, const Vector& actual)
{
    for (int k = 0; k < expected.n(); ++k)
        if (std::bit_cast<std::uint64_t>(expected.data[k]) !=
            std::bit_cast<std::uint64_t>(actual.data[k]))
            return "value " + std::to_string(k) + ": " + printedBy(referencePrintVector, expected);
    return "";
}

} // namespace

const char* jacobiFormName(JacobiForm form)
{
    switch (form) {
    case JacobiForm::ROW_BLOCKS:
        return "row blocks";
    case JacobiForm::AVX2_LANES:
        return "AVX2 lanes";
    case JacobiForm::AVX512_LANES:
        return "AVX-512 lanes";
    }
    return "?";
}

namespace {

using Sweep = std::function<void(const Vector& prev, Vector& cur)>;

// Sweeps `sweeps` times from x with `fast` and with `plain`, each sweep from the last one's
// iterate; answers where they first differ, or an empty text.
std::string firstDifference(const std::string& name, const Sweep& fast, const Sweep& plain,
                            const Vector& x, int sweeps)
{
    Vector prev = x;
    for (int sweep = 1; sweep <= sweeps; ++sweep) {
        // Both results start from zeros on each sweep, so nothing left from an earlier sweep can
        // hide an entry that was not written.
        Vector expected{std::vector<double>(x.data.size())};
        Vector actual{std::vector<double>(x.data.size())};
        plain(prev, expected);
        fast(prev, actual);
        if (std::string difference = valueDifference(expected, actual); !difference.empty())
            return name + " sweep " + std::to_string(sweep) + ", " + difference;
        // Both printers get the same vector, so a mismatch here lies in the printing and not in
        // the sweep.
        if (printedBy(printVector, actual) != printedBy(referencePrintVector, actual))
            return name + " sweep " + std::to_string(sweep) + ": printed differently";
        prev = std::move(actual);
    }
    return "";
}

} // namespace

double plainLargestResidual(const Matrix& A, const Vector& b, const Vector& x)
{
    double largest = 0;
    for (int k = 0; k < A.n(); ++k) {
        double residual = b.data[k];
        for (int j = 0; j < A.n(); ++j)
            residual = residual - A.data[k][j] * x.data[j];
        residual = std::fabs(residual);
        // Returned at once because std::max(largest, nan) would keep largest and lose the nan.
        if (!std::isfinite(residual))
            return residual;
        largest = std::max(largest, residual);
    }
    return largest;
}

// Any two nans count as the same; all other values must match in every bit, sign included.
bool sameMagnitude(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string firstSweepDifference(const Matrix& A, const Vector& b, const Vector& x, int sweeps)
{
    const Sweep plainJacobi = [&](const Vector& prev, Vector& cur) {
        referenceSweepJacobi(A, b, prev, cur);
    };
    for (const JacobiForm form : availableJacobiForms()) {
        // One plan per form, built from A and reused for all of its sweeps.
        const JacobiPlan plan = planJacobi(A, form);
        const Sweep jacobi = [&](const Vector& prev, Vector& cur) {
            sweepJacobi(plan, A, b, prev, cur);
        };
        const std::string name = std::string("Jacobi (") + jacobiFormName(form) + ")";
        if (std::string difference = firstDifference(name, jacobi, plainJacobi, x, sweeps);
            !difference.empty())
            return difference;
        // The same sweeps with the residuals of prev formed beside them: a nan's sign and
        // payload are of no account there.
        std::string residualDifference;
        // Checks the iterate through firstDifference and the residuals through the captured text,
        // which keeps just the first mismatch because the loop stops once it is filled.
        const Sweep withResiduals = [&](const Vector& prev, Vector& cur) {
            std::vector<double> residuals(prev.data.size());
            sweepJacobi(plan, A, b, prev, cur, residuals.data());
            for (int k = 0; k < A.n() && residualDifference.empty(); ++k) {
                const double plain = rowResidual(A, b, k, prev);
                if (!sameMagnitude(plain, residuals[k]))
                    residualDifference = name + ", residual of row " + std::to_string(k);
            }
        };
        if (std::string difference =
                firstDifference(name + " with residuals", withResiduals, plainJacobi, x, sweeps);
            !difference.empty())
            return difference;
        if (!residualDifference.empty())
            return residualDifference;
    }
    if (std::string difference = firstDifference(
            "Gauss-Seidel",
            [&](const Vector& prev, Vector& cur) { sweepGaussSeidel(A, b, prev, cur); },
            [&](const Vector& prev, Vector& cur) { referenceSweepGaussSeidel(A, b, prev, cur); }, x,
            sweeps);
        !difference.empty())
        return difference;
    // Below, at and above 1; at 1.0 the old value is still multiplied by zero, which turns an
    // infinite entry into a nan.
    for (const double omega : {0.3, 1.0, 1.7}) {
        const std::string name = "SOR (omega " + std::to_string(omega) + ")";
        if (std::string difference = firstDifference(
                name, [&](const Vector& prev, Vector& cur) { sweepSor(A, b, prev, cur, omega); },
                [&](const Vector& prev, Vector& cur) { referenceSweepSor(A, b, prev, cur, omega); },
                x, sweeps);
            !difference.empty())
            return difference;
    }
    // The methods made of those sweeps, through their splittings on the dense operator.
    const DenseOperator op(A, nullptr);
    // The weight and omega appear twice in each pair, in the Iteration and in the plain sweep, and
    // must be changed together.
    const std::pair<Iteration, Sweep> composed[] = {
        {Iteration{.method = Method::WEIGHTED_JACOBI, .weight = 0.6},
         [&](const Vector& prev, Vector& cur) {
             referenceSweepWeightedJacobi(A, b, prev, cur, 0.6);
         }},
        {Iteration{.method = Method::SSOR, .omega = 1.3},
         [&](const Vector& prev, Vector& cur) { referenceSweepSsor(A, b, prev, cur, 1.3); }},
    };
    for (const auto& [iteration, plain] : composed) {
        const std::unique_ptr<Splitting> splitting = splittingOf(iteration);
        const Sweep swept = [&](const Vector& prev, Vector& cur) {
            op.run(splitting->sweep(op, b, prev, cur, {}));
        };
        if (std::string difference = firstDifference(std::string(namesOf(iteration.method).option),
                                                     swept, plain, x, sweeps);
            !difference.empty())
            return difference;
    }
    return "";
}

} // namespace itersolve

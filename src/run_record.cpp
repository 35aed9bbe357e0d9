#include "run_record.h"

#include "error_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

LogPoint logPoint(int sweep, double value)
{
    const LogPoint::Kind kind = value == 0              ? LogPoint::Kind::ZERO
                                : !std::isfinite(value) ? LogPoint::Kind::NOT_FINITE
                                                        : LogPoint::Kind::VALUE;
    return {sweep, value, kind};
}

// Rows whose residuals are formed side by side, one in each lane: every row's chain of
// subtractions, its columns in order, waits on itself only.
constexpr int RESIDUAL_ROWS = 8;

// The block of RESIDUAL_ROWS rows from row k column by column, blocks[j * RESIDUAL_ROWS + r]
// being a(k + r, j), so that a column's coefficients of the block lie side by side; rows past
// n are zeros.
std::vector<double> rowBlockByColumn(const Matrix& A, int k)
{
    const int n = A.n();
    std::vector<double> block(static_cast<std::size_t>(n) * RESIDUAL_ROWS, 0.0);
    for (int r = 0; r < RESIDUAL_ROWS && k + r < n; ++r)
        for (int j = 0; j < n; ++j)
            block[static_cast<std::size_t>(j) * RESIDUAL_ROWS + r] = A.data[k + r][j];
    return block;
}

// Two rows of the block side by side, in a vector that every processor the program is built for
// holds in one register; four of them hold the block, each its own variable so that all stay in
// registers.
using RowPair = double __attribute__((vector_size(2 * sizeof(double))));
static_assert(RESIDUAL_ROWS == 8, "four pairs of rows");

RowPair pairAt(const double* p)
{
    RowPair pair;
    std::memcpy(&pair, p, sizeof pair);
    return pair;
}

// b(k + r) - (A y)(k + r) for the block's rows, each in plain double arithmetic with its columns
// in order, all rows at once in the lanes. A scalar operand stands for itself in every lane. The
// sign of a nan is of no account here: a residual is only ever used as a magnitude.
void blockResiduals(const std::vector<double>& block, const double* bk, const double* y, int n,
                    double* residual)
{
    RowPair v0 = pairAt(bk), v1 = pairAt(bk + 2), v2 = pairAt(bk + 4), v3 = pairAt(bk + 6);
    const double* a = block.data();
    for (int j = 0; j < n; ++j, a += RESIDUAL_ROWS) {
        const double yj = y[j];
        v0 = v0 - pairAt(a) * yj;
        v1 = v1 - pairAt(a + 2) * yj;
        v2 = v2 - pairAt(a + 4) * yj;
        v3 = v3 - pairAt(a + 6) * yj;
    }
    const RowPair pairs[] = {v0, v1, v2, v3};
    for (int r = 0; r < RESIDUAL_ROWS; ++r)
        residual[r] = pairs[r / 2][r % 2];
}

// max_k |b(k) - (A x)(k)| of every iterate x, rows in order: the first magnitude that is not
// finite, where a row has one, otherwise the largest. A block of rows, laid out for the lanes,
// stays in the cache while every iterate passes it.
std::vector<double> largestResiduals(const Matrix& A, const Vector& b, const History& history)
{
    std::vector<double> largest(history.size(), 0.0);
    std::vector<bool> settled(history.size(), false); // a magnitude was not finite
    for (int k = 0; k < A.n(); k += RESIDUAL_ROWS) {
        const std::vector<double> block = rowBlockByColumn(A, k);
        const int rows = std::min(RESIDUAL_ROWS, A.n() - k);
        double bk[RESIDUAL_ROWS] = {};
        for (int r = 0; r < rows; ++r)
            bk[r] = b.data[k + r];
        for (std::size_t s = 0; s < history.size(); ++s) {
            if (settled[s])
                continue;
            double residual[RESIDUAL_ROWS];
            blockResiduals(block, bk, history[s].data.data(), A.n(), residual);
            for (int r = 0; r < rows && !settled[s]; ++r) {
                const double magnitude = std::fabs(residual[r]);
                settled[s] = !std::isfinite(magnitude);
                largest[s] = settled[s] ? magnitude : std::max(largest[s], magnitude);
            }
        }
    }
    return largest;
}

// The sweep's largest change as the stopping rule takes it, but nan where a value's change is not
// a number: the rule counts that as no change, and the record tells it as what it is.
double recordedChange(const Vector& prev, const Vector& cur)
{
    for (std::size_t k = 0; k < cur.data.size(); ++k)
        if (std::isnan(cur.data[k] - prev.data[k]))
            return std::numeric_limits<double>::quiet_NaN();
    return largestChange(prev, cur);
}

// The estimate at every sweep, each worked out once: where the rate has settled, the estimated
// error at that sweep and, at the last one, the rate.
void recordEstimates(RunRecord& run)
{
    const History& history = run.result.history;
    std::vector<std::optional<ErrorEstimate>> estimates(history.size());
    for (std::size_t s = 2; s < history.size(); ++s)
        estimates[s] = estimateAt(history, s);
    for (std::size_t s = 3; s < history.size(); ++s)
        if (settled(estimates[s - 1], estimates[s])) {
            if (estimates[s]->error)
                run.estimatedErrors.push_back(logPoint(static_cast<int>(s), *estimates[s]->error));
            if (s + 1 == history.size())
                run.rate = estimates[s]->rate;
        }
}

} // namespace

RunRecord recordRun(Method method, const Matrix& A, const Vector& b, SolveResult result, double e,
                    double omega)
{
    RunRecord run{method, omega, e, std::move(result), {}, {}, {}, std::nullopt};
    const History& history = run.result.history;
    for (std::size_t s = 1; s < history.size(); ++s)
        run.changes.push_back(
            logPoint(static_cast<int>(s), recordedChange(history[s - 1], history[s])));
    const std::vector<double> residuals = largestResiduals(A, b, history);
    for (std::size_t s = 0; s < history.size(); ++s)
        run.residuals.push_back(logPoint(static_cast<int>(s), residuals[s]));
    recordEstimates(run);
    return run;
}

int sweepsOf(const RunRecord& run) { return static_cast<int>(run.result.history.size()) - 1; }

std::optional<double> lastEstimatedError(const RunRecord& run)
{
    if (run.estimatedErrors.empty() || run.changes.empty() ||
        run.estimatedErrors.back().sweep != run.changes.back().sweep)
        return std::nullopt;
    return run.estimatedErrors.back().value;
}

#include "run_record.h"

#include <algorithm>
#include <cmath>

namespace {

// The rate is the change's shrinking over this many sweeps, or over all of them if fewer.
constexpr std::size_t RATE_SWEEPS = 10;

LogPoint logPoint(int sweep, double value)
{
    const LogPoint::Kind kind = value == 0              ? LogPoint::Kind::ZERO
                                : !std::isfinite(value) ? LogPoint::Kind::NOT_FINITE
                                                        : LogPoint::Kind::VALUE;
    return {sweep, value, kind};
}

// max_i |b(i) - (A x)(i)| in plain double arithmetic; not finite as soon as one row's is not.
double largestResidual(const Matrix& A, const Vector& b, const Vector& x)
{
    double largest = 0;
    for (int k = 0; k < A.n(); ++k) {
        double residual = b.data[k];
        for (int j = 0; j < A.n(); ++j)
            residual = residual - A.data[k][j] * x.data[j];
        residual = std::fabs(residual);
        if (!std::isfinite(residual))
            return residual;
        largest = std::max(largest, residual);
    }
    return largest;
}

// change × r / (1 - r) from the first sweep whose rate is known, for as long as r < 1.
std::vector<LogPoint> estimatedErrorsOf(const std::vector<LogPoint>& changes)
{
    std::vector<LogPoint> errors;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const std::optional<double> rate = rateAt(changes, i);
        if (!rate) {
            if (errors.empty())
                continue;
            break;
        }
        if (*rate >= 1)
            break;
        errors.push_back(logPoint(changes[i].sweep, changes[i].value * *rate / (1 - *rate)));
    }
    return errors;
}

} // namespace

RunRecord recordRun(Method method, const Matrix& A, const Vector& b, SolveResult result, double e)
{
    RunRecord run{method, e, std::move(result), {}, {}, {}, std::nullopt};
    const History& history = run.result.history;
    for (std::size_t s = 1; s < history.size(); ++s)
        run.changes.push_back(
            logPoint(static_cast<int>(s), largestChange(history[s - 1], history[s])));
    for (std::size_t s = 0; s < history.size(); ++s)
        run.residuals.push_back(logPoint(static_cast<int>(s), largestResidual(A, b, history[s])));
    run.estimatedErrors = estimatedErrorsOf(run.changes);
    if (!run.changes.empty())
        run.rate = rateAt(run.changes, run.changes.size() - 1);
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

std::optional<double> rateAt(const std::vector<LogPoint>& changes, std::size_t index)
{
    const std::size_t span = std::min(index, RATE_SWEEPS);
    if (span == 0 || changes[index].kind != LogPoint::Kind::VALUE ||
        changes[index - span].kind != LogPoint::Kind::VALUE)
        return std::nullopt;
    const double ratio = changes[index].value / changes[index - span].value;
    return std::pow(ratio, 1.0 / static_cast<double>(span));
}

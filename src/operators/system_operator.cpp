#include "operators/system_operator.h"

#include "operators/sweep_terms.h"
#include "platform/worker_team.h"

namespace itersolve {

void SystemOperator::residual(const Vector& b, const Vector& y, Vector& r) const
{
    r.data.resize(y.data.size());
    for (int k = 0; k < y.n(); ++k)
        r.data[k] = rowResidual(b, k, y);
}

// The weighting runs on this thread once every row is done: Jacobi's residuals are prev's, which
// it leaves as they are, and its change is the weighted values', not Jacobi's.
EngineJob SystemOperator::weightedJacobiSweep(const Vector& b, const Vector& prev, Vector& cur,
                                              double weight, SweepOutputs outputs) const
{
    EngineJob job = jacobiSweep(b, prev, cur, {outputs.residuals, nullptr, outputs.prevResiduals});
    job.then = [jacobiThen = std::move(job.then), weight, &prev, &cur] {
        if (jacobiThen)
            jacobiThen();
        for (int k = 0; k < cur.n(); ++k)
            cur.data[k] = sum(apart((1 - weight) * prev.data[k]), apart(weight * cur.data[k]));
    };
    return job;
}

double SystemOperator::largestResidual(const Vector& b, const Vector& y) const
{
    Vector rows;
    residual(b, y, rows);
    return itersolve::largestResidual(rows.data.data(), rows.n());
}

double SystemOperator::dot(const Vector& x, const Vector& y) const
{
    if (x.data.empty())
        return 0;
    double sum = product(x.data[0], y.data[0]);
    for (std::size_t i = 1; i < x.data.size(); ++i)
        sum = itersolve::sum(sum, product(x.data[i], y.data[i]));
    return sum;
}

void SystemOperator::run(const EngineJob& job) const
{
    runParts(job.parts > 1 ? team_ : nullptr, job.part, job.parts);
    if (job.then)
        job.then();
}

JobAhead::JobAhead(const SystemOperator& op, EngineJob job)
    : op_(op), team_(*op.team_), job_(std::move(job))
{
    op_.jobAhead_ = true;
    team_.start(job_.part, job_.parts);
}

// Left by an exception (a lack of memory in an observer), the job is still waited for, since
// the team's threads use what it refers to; what a part of it threw is dropped then, for the
// exception under way tells of the run's failure already.
JobAhead::~JobAhead()
{
    try {
        finish();
    } catch (...) {
    }
}

void JobAhead::finish()
{
    if (finished_)
        return;
    finished_ = true;
    op_.jobAhead_ = false;
    team_.finish();
    if (job_.then)
        job_.then();
}

} // namespace itersolve

#include "operators/system_operator.h"

#include "operators/sweep_terms.h"
#include "platform/worker_team.h"

#include <vector>

namespace itersolve {

double SystemOperator::largestResidual(const Vector& b, const Vector& y) const
{
    std::vector<double> rows(y.data.size());
    for (int k = 0; k < y.n(); ++k)
        rows[k] = rowResidual(b, k, y);
    return itersolve::largestResidual(rows.data(), y.n());
}

void SystemOperator::run(const EngineJob& job) const
{
    runParts(job.parts > 1 ? team_ : nullptr, job.part, job.parts);
}

JobAhead::JobAhead(const SystemOperator& op, EngineJob job) : team_(*op.team_), job_(std::move(job))
{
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
    team_.finish();
}

} // namespace itersolve

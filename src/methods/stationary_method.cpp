#include "methods/stationary_method.h"

#include "operators/sweep_terms.h"

#include <utility>

namespace itersolve {

StationaryMethod::StationaryMethod(std::unique_ptr<Splitting> splitting, const SystemOperator& A,
                                   const Vector& b)
    : splitting_(std::move(splitting)), A_(A), b_(b)
{
}

void StationaryMethod::begin(const Vector& x0, bool formResiduals, ResidualFigures residualsAhead)
{
    first_ = x0;
    second_ = Vector{std::vector<double>(x0.data.size())};
    prev_ = &first_;
    cur_ = &second_;
    residuals_.clear();
    if (formResiduals && formsResiduals())
        residuals_.resize(x0.data.size());
    residualsAhead_ = formsResidualsAhead() ? residualsAhead : ResidualFigures::NONE;
    swept_ = false;
}

EngineJob StationaryMethod::sweepJob(double* residuals)
{
    formed_.reset();
    tally_ = {residualsAhead_};
    const bool ahead = residualsAhead_ != ResidualFigures::NONE;
    return splitting_->sweep(A_, b_, *prev_, *cur_,
                             {residuals, &formed_, ahead ? &tally_ : nullptr});
}

// The next sweep, unless residualsByNextStep ran it already; finished, if it runs ahead.
void StationaryMethod::sweepNext()
{
    if (ahead_)
        ahead_->finish();
    else if (!swept_)
        A_.run(sweepJob(residuals_.empty() ? nullptr : residuals_.data()));
    ahead_.reset();
    swept_ = true;
}

StepReport StationaryMethod::step()
{
    sweepNext();
    swept_ = false;
    StepReport report;
    if (!residuals_.empty())
        report.residualBefore =
            largestResidual(residuals_.data(), static_cast<int>(residuals_.size()));
    report.change = formed_ ? *formed_ : largestChange(*prev_, *cur_);
    std::swap(prev_, cur_);
    return report;
}

// The sweep ahead goes from the last iterate into the one before it, which nobody reads any
// more; the last iterate stays as it is while the caller reads it.
void StationaryMethod::lookAhead()
{
    if (A_.worksAhead() && !swept_)
        ahead_.emplace(A_, sweepJob(residuals_.empty() ? nullptr : residuals_.data()));
}

const ResidualTally* StationaryMethod::residualsByNextStep()
{
    if (residualsAhead_ == ResidualFigures::NONE)
        return nullptr;
    sweepNext();
    return &tally_;
}

// One more sweep whose iterate is thrown away: the lanes form the residuals beside it.
std::optional<double> StationaryMethod::residualOfCurrent()
{
    if (residuals_.empty())
        return std::nullopt;
    Vector unused{std::vector<double>(prev_->data.size())};
    A_.run(splitting_->sweep(A_, b_, *prev_, unused, {residuals_.data(), nullptr}));
    return largestResidual(residuals_.data(), static_cast<int>(residuals_.size()));
}

Vector StationaryMethod::takeCurrent()
{
    if (ahead_)
        ahead_->finish();
    ahead_.reset();
    return std::move(*prev_);
}

} // namespace itersolve

// A stationary method over any splitting: sweep after sweep of the splitting, the iterates in
// two vectors that change roles. Where the operator's engine works ahead, the next sweep runs
// while the caller reads the iterate before, so every splitting is swept the same way on one
// thread and on a team.
#pragma once

#include "methods/iterative_method.h"
#include "methods/splitting.h"

#include <memory>
#include <optional>
#include <vector>

namespace itersolve {

class StationaryMethod final : public IterativeMethod {
  public:
    // The system's operator and right-hand side must outlive the method.
    StationaryMethod(std::unique_ptr<Splitting> splitting, const SystemOperator& A,
                     const Vector& b);

    void begin(const Vector& x0, bool formResiduals, ResidualFigures residualsAhead) override;
    bool formsResiduals() const override { return splitting_->formsResiduals(A_); }
    bool formsResidualsAhead() const override { return splitting_->formsResidualsAhead(A_); }
    StepReport step() override;
    const Vector& current() const override { return *prev_; }
    void lookAhead() override;
    const ResidualTally* residualsByNextStep() override;
    std::optional<double> residualOfCurrent() override;
    Vector takeCurrent() override;

  private:
    EngineJob sweepJob(double* residuals);
    void sweepNext();

    std::unique_ptr<Splitting> splitting_;
    const SystemOperator& A_;
    const Vector& b_;
    // The two iterates change roles after every sweep, by their addresses only, so that a
    // sweep under way keeps its own: prev_ is the last iterate, cur_ the one being swept.
    Vector first_;
    Vector second_;
    Vector* prev_ = &first_;
    Vector* cur_ = &second_;
    std::vector<double> residuals_; // the rows' residuals of prev_, where the sweeps form them
    std::optional<double> formed_;  // the sweep's largest change, where it forms it
    std::optional<JobAhead> ahead_;
    ResidualFigures residualsAhead_ = ResidualFigures::NONE;
    ResidualTally tally_; // the residuals of prev_ that the sweep from it formed, if ahead
    bool swept_ = false;  // whether the next iterate is in cur_ already
};

} // namespace itersolve

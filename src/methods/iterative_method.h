// A method as the solver runs it: an object that owns its loop state and its step, over the
// system's operator, and says what it can do.
#pragma once

#include "methods/method_traits.h"
#include "operators/residual_tally.h"
#include "records/linear_system.h"

#include <optional>
#include <string>

namespace itersolve {

// What one step found.
struct StepReport {
    // The largest absolute change of a value from the iterate before; a change that is not a
    // number counts as none.
    double change = 0;
    // The largest residual of the iterate before, where the step formed it beside its products.
    std::optional<double> residualBefore;
    // The step cannot go on: the iterate is the one before, unchanged.
    bool breakdown = false;
    // The step reached the solution itself (a factorisation's): the run ends with it.
    bool solved = false;
    // How it was solved, or why the method broke down, in a few words for the diagnostics
    // ("by an LU factorisation"); empty where there is nothing more to say.
    std::string account = {};
};

class IterativeMethod {
  public:
    IterativeMethod() = default;
    IterativeMethod(const IterativeMethod&) = delete;
    IterativeMethod& operator=(const IterativeMethod&) = delete;
    virtual ~IterativeMethod() = default;

    // Starts from x0. With `formResiduals`, each step forms the largest residual of the
    // iterate it starts from, where the method can do so beside its own products
    // (formsResiduals); with `residualsAhead`, each step forms those figures of
    // residualsByNextStep.
    virtual void begin(const Vector& x0, bool formResiduals, ResidualFigures residualsAhead) = 0;
    // Whether the steps can form the residuals beside their products; asked before begin.
    virtual bool formsResiduals() const { return false; }
    // Whether a step can form the residuals of the iterate it starts from beside its products
    // (residualsByNextStep); asked before begin.
    virtual bool formsResidualsAhead() const { return false; }
    // The next iterate.
    virtual StepReport step() = 0;
    // The iterate of the last step (x0 before the first), valid until the next step.
    virtual const Vector& current() const = 0;
    // Says that another step will follow: the method may start it while the caller reads
    // current(), which stays as it is until then.
    virtual void lookAhead() {}
    // current()'s residuals, formed by the next step, which runs now (or is finished now, where
    // lookAhead began it) and is the one the next call of step answers; none unless begin had
    // residualsAhead. Valid until the next step.
    virtual const ResidualTally* residualsByNextStep() { return nullptr; }
    // The largest residual of current(), where the steps form residuals.
    virtual std::optional<double> residualOfCurrent() { return std::nullopt; }
    // The last iterate, taken out of the method.
    virtual Vector takeCurrent() = 0;
};

} // namespace itersolve

// How a long run goes, on one line of standard error rewritten in place: the sweep, the quantity
// the stopping rule tests, how fast it shrinks and the sweeps that rate leaves. Shown once the run
// has taken a second, then a few times a second, and taken off before anything else is written.
#pragma once

#include "operators/system_operator.h"
#include "records/linear_system.h"
#include "solver/stop_rule.h"
#include "solver/sweep_observer.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace itersolve {

class ProgressLine final : public SweepObserver {
  public:
    // The operator and b, which the residual test's line reads, must outlive the line.
    ProgressLine(std::FILE* err, const SystemOperator& A, const Vector& b, const StopRule& stop);
    ~ProgressLine() override { erase(); }

    void iterateDone(int sweep, const Vector& iterate, double change) override;

    // Takes the line off, where one is shown.
    void erase();

  private:
    // A sweep's tested quantity, and where the rate is measured from.
    struct Measure {
        int sweep;
        double value;
    };

    bool clockSays();
    Measure measured(int sweep, const Vector& iterate, double change) const;
    std::string lineOf(const Measure& now) const;
    void write(const std::string& text);

    std::FILE* err;
    const SystemOperator& A;
    const Vector& b;
    StopRule stop;
    std::int64_t nextShow;  // when the line is next written
    std::int64_t lastCheck; // when the clock was last read
    int stride = 1;         // the sweeps between readings of the clock
    int sweepsToCheck = 1;
    std::optional<Measure> from;
    std::size_t shownWidth = 0; // of the line on the screen; 0: none is
    bool failed = false;        // a write failed: nothing more is written
};

// Takes the progress line off before each iterate is written: the observer before the iterates'
// writer.
class ProgressEraser final : public SweepObserver {
  public:
    explicit ProgressEraser(ProgressLine& line) : line(line) {}
    void iterateDone(int /*sweep*/, const Vector& /*iterate*/, double /*change*/) override
    {
        line.erase();
    }

  private:
    ProgressLine& line;
};

} // namespace itersolve

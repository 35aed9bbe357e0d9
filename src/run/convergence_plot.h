// The picture of a run's convergence, as numbers: what is drawn where, before any drawing. All
// of it is worked out from the run's record only when a picture is asked for, in plain double
// arithmetic, apart from the run itself.
#pragma once

#include "records/linear_system.h"
#include "run/run_record.h"
#include "solver/iterative_solver.h"

#include <optional>
#include <string>
#include <vector>

namespace itersolve {

// A logarithmic axis from 10^lowDecade to 10^highDecade, labelled at the decades that are
// multiples of labelStep (1, 2 or 5 times a power of ten).
struct LogAxis {
    int lowDecade;
    int highDecade;
    int labelStep = 1;
};

// A linear axis from low to high, labelled at low + k * step where that lies in the range.
struct LinearAxis {
    double low;
    double high;
    double step;
};

// For values that span many decades: linear within ±threshold, logarithmic beyond, at
// symlogPosition(v) = sign(v) log10(1 + |v| / threshold). The axis runs from -decades (or 0 when
// no value is negative) to decades, labelled at 0 and at ±10^j above the threshold for the j
// that are multiples of labelStep (1, 2 or 5 times a power of ten).
struct SymlogAxis {
    double threshold;
    int decades;
    bool negative;
    int labelStep;
};

double symlogPosition(const SymlogAxis& axis, double value);

// The sweeps shown, 0 to lastSweep, labelled at the multiples of tickStep.
struct SweepAxis {
    int lastSweep;
    int tickStep;
};

struct ConvergencePlot {
    std::string run; // the run's identifier, as its report has it
    std::string title;
    // The largest change of each sweep (1 to the last), the value compared with the precision.
    std::vector<LogPoint> changes;
    // The largest residual max |b - A x| of each iterate (0, the initial guess, to the last).
    std::vector<LogPoint> residuals;
    // The distance to the solution that the change's shrinking suggests, change × r / (1 - r),
    // from the sweep where the rate r is first known, and only while r < 1.
    std::vector<LogPoint> estimatedErrors;
    // The distance to the known solution, where it is known (0 to the last).
    std::vector<LogPoint> trueErrors;
    std::string rateText;            // what the rate says, or nothing when it is not known
    std::optional<double> precision; // drawn only when positive and finite
    SweepAxis sweeps;
    LogAxis changeAxis;
    // Unknown k's value at sweep 0 (the initial guess) to the last; only for small systems.
    std::vector<std::vector<double>> values;
    // The values' axis: linear, or, where the largest magnitude exceeds the smallest one that
    // is not zero more than a thousandfold, symmetric logarithmic.
    std::optional<LinearAxis> valueAxis;
    std::optional<SymlogAxis> symlogAxis;
};

ConvergencePlot makeConvergencePlot(const RunRecord& run);

// Numbers as people write them: two significant digits, 0.63 or 8.1e-3 or 1e-6.
std::string readableNumber(double value);

// The axis arithmetic, on its own for the tests.
namespace detail {
SweepAxis sweepAxisFor(int lastSweep);
LogAxis logAxisFor(const std::vector<std::vector<LogPoint>>& series,
                   std::optional<double> precision);
LinearAxis linearAxisFor(double low, double high);
} // namespace detail

} // namespace itersolve

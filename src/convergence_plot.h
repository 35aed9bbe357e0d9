// The picture of a run's convergence, as numbers: what is drawn where, before any drawing.
#pragma once

#include "iterative_solver.h"
#include "linear_system.h"

#include <optional>
#include <string>
#include <vector>

// Systems up to this size also get a panel with each unknown's value per sweep.
inline constexpr int MAX_VALUE_PANEL_SIZE = 10;

// The largest change of a sweep, the value that the iteration compares with the precision.
struct ChangePoint {
    enum class Kind { VALUE, ZERO, NOT_FINITE }; // ZERO and NOT_FINITE sit on the panel's edges
    int sweep;
    double change;
    Kind kind;
};

// A logarithmic axis from 10^lowDecade to 10^highDecade, labelled at every decade.
struct LogAxis {
    int lowDecade;
    int highDecade;
};

// A linear axis from low to high, labelled at low + k * step where that lies in the range.
struct LinearAxis {
    double low;
    double high;
    double step;
};

// The sweeps shown, 0 to lastSweep, labelled at the multiples of tickStep.
struct SweepAxis {
    int lastSweep;
    int tickStep;
};

struct ConvergencePlot {
    std::string title;
    std::vector<ChangePoint> changes; // sweep 1 to the last
    std::optional<double> precision;  // drawn only when positive and finite
    SweepAxis sweeps;
    LogAxis changeAxis;
    // Unknown k's value at sweep 0 (the initial guess) to the last; only for small systems.
    std::vector<std::vector<double>> values;
    std::optional<LinearAxis> valueAxis;
};

ConvergencePlot makeConvergencePlot(Method method, const SolveResult& result, double e);

// The axis arithmetic, on its own for the tests.
SweepAxis sweepAxisFor(int lastSweep);
LogAxis logAxisFor(const std::vector<ChangePoint>& changes, std::optional<double> precision);
LinearAxis linearAxisFor(double low, double high);

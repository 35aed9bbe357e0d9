#include "dialogue/stop_account.h"

#include "solver/residual_norm.h"

#include <cstdio>

namespace itersolve {

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What the run ended on, in a few words.
std::string endedOn(const SolveOutcome& outcome, const StopRule& stop)
{
    switch (outcome.reason) {
    case StopReason::CHANGE_MET:
    case StopReason::RESIDUAL_MET:
    case StopReason::ERROR_MET:
        return "precision met (--until=" + std::string(namesOf(stop.test).option) + ")";
    case StopReason::TOLERANCE_MET:
        return "tolerance met";
    case StopReason::SWEEP_LIMIT:
        return "the sweep limit";
    case StopReason::DIVERGING:
        return "diverging";
    case StopReason::STAGNATED:
        return "stagnated, the last sweep changed no value (the floor of the arithmetic)";
    case StopReason::NOT_FINITE:
        return "a value is not finite";
    case StopReason::BREAKDOWN:
        return "the method broke down";
    case StopReason::SOLVED:
        break; // told apart, below
    }
    return "";
}

// The residual norm beside what the test held it to, where they say something.
std::string norms(const SolveOutcome& outcome, const StopRule& stop)
{
    const double last = *outcome.residualNorm;
    const double first = *outcome.firstResidualNorm;
    std::string text = ", residual norm " + number(last);
    if (outcome.reason == StopReason::DIVERGING)
        return text + " > dtol " + number(*stop.divergence) + " times the initial " +
               number(first) + " (x" + number(growthPerSweep(first, last, outcome.sweeps)) +
               " a sweep)";
    if (stop.test == StopTest::RESIDUAL_NORM)
        text += (outcome.reason == StopReason::TOLERANCE_MET ? " <= " : ", tolerance ") +
                number(stop.precision);
    return text;
}

} // namespace

std::string stopAccount(const SolveOutcome& outcome, const StopRule& stop)
{
    // A factorisation's answer has no sweeps to tell of: how it was found, and how near it is.
    if (outcome.reason == StopReason::SOLVED)
        return "Solved " + outcome.account +
               ": residual norm ||b - A x||_2 = " + number(*outcome.residualNorm) + "\n";
    std::string line = "Stopped after " + std::to_string(outcome.sweeps) +
                       (outcome.sweeps == 1 ? " sweep: " : " sweeps: ") + endedOn(outcome, stop);
    if (outcome.residualNorm)
        line += norms(outcome, stop);
    return line + "\n";
}

} // namespace itersolve

// Why a run ended, success included: handed by the solver to the record, the report, the
// picture's title and the diagnostics.
#pragma once

#include "solver/stop_rule.h"

namespace itersolve {

// In the order they came to be: a run's identifier counts a reason by its place.
enum class StopReason {
    CHANGE_MET,    // no change of the last sweep greater than the precision
    RESIDUAL_MET,  // the iterate's largest residual no greater than the precision
    ERROR_MET,     // its estimated error no greater, once the estimate's rate had settled
    SWEEP_LIMIT,   // the last possible sweep still did not pass the test
    NOT_FINITE,    // the last iterate holds an infinity or a nan, whether or not sweeps remained
    BREAKDOWN,     // the method could not go on
    TOLERANCE_MET, // its residual norm within max(rtol |b|, atol)
    DIVERGING,     // the residual norm grew past dtol times the initial guess's
    STAGNATED,     // a sweep changed no value: no later sweep can change one either
    SOLVED,        // the method solved the system in one step, by a factorisation
};

// Whether the run ended with a result: its test was met by a finite iterate, or, under the
// estimated error's test, a sweep changed nothing, which leaves no error to estimate. Under the
// residual norm's test such a sweep has not met the tolerance, and never will.
inline bool hasResult(StopReason reason, StopTest test)
{
    switch (reason) {
    case StopReason::CHANGE_MET:
    case StopReason::RESIDUAL_MET:
    case StopReason::ERROR_MET:
    case StopReason::TOLERANCE_MET:
    case StopReason::SOLVED:
        return true;
    case StopReason::STAGNATED:
        return test == StopTest::ERROR;
    case StopReason::SWEEP_LIMIT:
    case StopReason::DIVERGING:
    case StopReason::NOT_FINITE:
    case StopReason::BREAKDOWN:
        break;
    }
    return false;
}

// The reason of a run whose test was met.
inline StopReason metBy(StopTest test)
{
    switch (test) {
    case StopTest::CHANGE:
        return StopReason::CHANGE_MET;
    case StopTest::RESIDUAL:
        return StopReason::RESIDUAL_MET;
    case StopTest::ERROR:
        return StopReason::ERROR_MET;
    case StopTest::RESIDUAL_NORM:
        return StopReason::TOLERANCE_MET;
    }
    return StopReason::CHANGE_MET; // not reached: every test is listed above
}

// The reason's name in the report, one word or a few, fixed for scripts.
inline const char* reasonName(StopReason reason)
{
    switch (reason) {
    case StopReason::CHANGE_MET:
        return "change met";
    case StopReason::RESIDUAL_MET:
        return "residual met";
    case StopReason::ERROR_MET:
        return "error met";
    case StopReason::TOLERANCE_MET:
        return "tolerance met";
    case StopReason::SWEEP_LIMIT:
        return "sweep limit";
    case StopReason::DIVERGING:
        return "diverging";
    case StopReason::STAGNATED:
        return "stagnated";
    case StopReason::NOT_FINITE:
        return "not finite";
    case StopReason::BREAKDOWN:
        return "breakdown";
    case StopReason::SOLVED:
        return "solved";
    }
    return "";
}

} // namespace itersolve

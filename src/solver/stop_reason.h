// Why a run ended, success included: handed by the solver to the record, the report, the
// picture's title and the diagnostics.
#pragma once

#include "solver/stop_rule.h"

namespace itersolve {

enum class StopReason {
    CHANGE_MET,   // no change of the last sweep greater than the precision
    RESIDUAL_MET, // the iterate's largest residual no greater than the precision
    ERROR_MET,    // its estimated error no greater, once the estimate's rate had settled
    SWEEP_LIMIT,  // the last possible sweep still did not pass the test
    NOT_FINITE,   // the last iterate holds an infinity or a nan, whether or not sweeps remained
    BREAKDOWN,    // the method could not go on
};

// Whether the run ended with a result: its test was met by a finite iterate.
inline bool hasResult(StopReason reason)
{
    return reason == StopReason::CHANGE_MET || reason == StopReason::RESIDUAL_MET ||
           reason == StopReason::ERROR_MET;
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
    }
    return StopReason::CHANGE_MET; // not reached: every test is listed above
}

} // namespace itersolve

// The engine of a run: the threads that may share its work.
#pragma once

#include "platform/worker_team.h"

#include <optional>

namespace itersolve {

// How many helpers a run may start, at most `most`: one for each processor this process may
// run on besides its own, and none where its memory is limited (ulimit -v or -d), so that a
// run that fits under a limit alone still fits.
int helpersToSpare(int most);

// Where a run's work is done: on this thread alone, or with a team of threads beside it, started
// only when first asked for, so that a run that never needs one starts no thread.
class Engine {
  public:
    explicit Engine(int helpers) : helpers_(helpers) {}
    // The team, or none where it has no helpers: the work is then done alone, as it would be
    // without threads.
    WorkerTeam* team();

  private:
    int helpers_;
    std::optional<WorkerTeam> team_;
};

// From this many rows on, a system's rows, sweeps and iterates take several microseconds each:
// far longer than handing them to a team's threads.
inline constexpr int SHARED_FROM_ROWS = 256;

// The team for the work of a system of `rows` rows: none below SHARED_FROM_ROWS, nor without
// an engine.
WorkerTeam* teamFor(Engine* engine, int rows);

} // namespace itersolve

// The engine of a run: the threads that may share its work.
#pragma once

#include "platform/worker_team.h"

#include <cstddef>
#include <optional>

namespace itersolve {

// How many helpers a run may start, at most `most`: one for each processor this process may
// run on besides its own, and none where its memory is limited (ulimit -v or -d), so that a
// run that fits under a limit alone still fits.
int helpersToSpare(int most);

// The threads of a run where --threads does not say: a sparse Jacobi sweep of a million rows
// takes 0.29 of its time alone on four, bound by the memory's bandwidth past that, and no more
// than that on eight (bench/README.md); a dense system's work gains little past four either.
inline constexpr int DEFAULT_THREADS = 4;

// The helpers of a run of `threads` threads in all (the program's own among them), or, where
// that is not given, helpersToSpare(DEFAULT_THREADS - 1); none where its memory is limited.
int helpersFor(std::optional<int> threads);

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

// Below this many stored entries, a sparse system's sweep takes less time than its blocks take
// to be handed round a team and put together again (bench/README.md has the measurements).
inline constexpr std::size_t SPARSE_SHARED_FROM_ENTRIES = 30000;

// The team for a sparse system of `entries` stored entries: none below
// SPARSE_SHARED_FROM_ENTRIES, nor without an engine.
WorkerTeam* teamForSparse(Engine* engine, std::size_t entries);

} // namespace itersolve

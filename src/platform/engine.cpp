/*
 * Settles how many helper threads a run may have and which work gets them. The size checks come
 * before Engine::team, which starts the threads on its first call, so small systems start none.
 */
#include "platform/engine.h"

#include <algorithm>
#include <sched.h>
#include <sys/resource.h>

namespace itersolve {

namespace {

int spareProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    // Less one for the calling thread: a process bound to one processor gets 0.
    return CPU_COUNT(&allowed) - 1;
}

bool limited(int resource)
{
    rlimit limit{};
    // Only the soft limit counts; a failed query passes for no limit.
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool memoryLimited() { return limited(RLIMIT_AS) || limited(RLIMIT_DATA); }

} // namespace

int helpersToSpare(int most)
{
    if (memoryLimited())
        return 0;
    return std::clamp(spareProcessors(), 0, most);
}

int helpersFor(std::optional<int> threads)
{
    if (!threads)
        return helpersToSpare(DEFAULT_THREADS - 1);
    if (memoryLimited())
        return 0;
    // A stated count is not capped by the processors: 8 gives 7 helpers anywhere, 1 gives none.
    return std::max(*threads - 1, 0);
}

WorkerTeam* Engine::team()
{
    if (helpers_ <= 0)
        return nullptr;
    if (!team_)
        team_.emplace(helpers_);
    return team_->helpers() > 0 ? &*team_ : nullptr;
}

WorkerTeam* teamFor(Engine* engine, int rows)
{
    return engine != nullptr && rows >= SHARED_FROM_ROWS ? engine->team() : nullptr;
}

WorkerTeam* teamForSparse(Engine* engine, std::size_t entries)
{
    return engine != nullptr && entries >= SPARSE_SHARED_FROM_ENTRIES ? engine->team() : nullptr;
}

} // namespace itersolve

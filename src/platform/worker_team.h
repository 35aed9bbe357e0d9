// A few threads that help the thread that owns them with work split into independent parts,
// one job after another (one sweep after the next). Every thread takes the job's parts one at
// a time, as many as it gets, so a helper that the system has not scheduled yet, or has put to
// sleep, delays nothing: the owner does the parts left. Between jobs a helper watches for the
// next one for a while, since the owner's work between two sweeps is a few microseconds and
// waking a sleeping thread costs far more on a virtual machine, and then sleeps, so that a
// team whose owner is held up (by a slow reader of its output, say) costs no processor time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace itersolve {

class WorkerTeam {
    static constexpr std::size_t CACHE_LINE = 64;

  public:
    // Starts up to `helpers` threads beside the owner's; fewer, or none, where the system
    // refuses more. Signals stay with the owner's thread: the helpers block them all. Each has
    // a small stack, so that a tight limit on the address space has room for them.
    explicit WorkerTeam(int helpers);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    int helpers() const { return static_cast<int>(helpers_.size()); }

    // Calls job(part) once for every part from 0 to parts - 1, in no set order and on any of
    // the team's threads, and returns when all have returned; what they wrote is then seen by
    // the caller, and the first exception a part threw is thrown again. Only the owner runs
    // jobs.
    template <typename Job> void run(Job& job, int parts)
    {
        start(job, parts);
        finish();
    }

    // The same in two steps, so that the owner can do other work while the helpers start on
    // the parts: `job` must stay as it is until finish() has returned.
    template <typename Job> void start(Job& job, int parts)
    {
        publish([](void* context, int part) { (*static_cast<Job*>(context))(part); },
                const_cast<void*>(static_cast<const void*>(&job)), parts);
    }
    void finish();

  private:
    using PartFunction = void (*)(void* context, int part);

    void publish(PartFunction function, void* context, int parts);
    // Runs parts of the job `generation` while it has any that no thread took.
    void takeParts(std::uint32_t generation);
    void serve();

    std::vector<pthread_t> helpers_;
    std::uint32_t started_ = 0; // the generation of the job started last
    int parts_ = 0;             // its parts
    std::atomic<PartFunction> function_ = nullptr;
    std::atomic<void*> context_ = nullptr;
    // The counters each on a cache line of their own: the waiting helpers read the generation
    // over and over, and would otherwise take the line from the threads counting parts off and
    // in. The claims hold the current job's generation in their high half and how many of its
    // parts are left to take in the low half: a part is taken by counting it off, so that a
    // helper that comes late to a job takes nothing from the next one.
    alignas(CACHE_LINE) std::atomic<std::uint64_t> claims_ = 0;
    alignas(CACHE_LINE) std::atomic<int> finished_ = 0;             // of the current job's parts
    alignas(CACHE_LINE) std::atomic<std::uint32_t> generation_ = 0; // watched and slept on
    std::atomic<int> sleepingHelpers_ = 0;
    std::atomic<bool> ending_ = false;
    std::mutex failureLock_;
    std::exception_ptr failure_; // the first a part of the current job threw
};

// Runs job(part) for every part from 0 to parts - 1: on the team where there is one, otherwise
// one after the other on this thread.
template <typename Job> void runParts(WorkerTeam* team, Job& job, int parts)
{
    if (team != nullptr) {
        team->run(job, parts);
        return;
    }
    for (int part = 0; part < parts; ++part)
        job(part);
}

} // namespace itersolve

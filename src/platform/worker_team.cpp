#include "platform/worker_team.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <utility>

namespace itersolve {

namespace {

// How long a thread watches for what it waits on before it sleeps: well beyond the owner's
// work between two sweeps, well below what a human or a slow pipe takes.
constexpr std::chrono::microseconds WATCHING{2000};
// A helper's work needs a few KiB of stack; the usual 8 MiB of address space each would not fit
// under a limit that the program alone fits in.
constexpr std::size_t HELPER_STACK = std::size_t{512} << 10;

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Watches until `happened` answers true or the watching time has passed; answers which.
template <typename Condition> bool watchUntil(Condition happened)
{
    const auto until = std::chrono::steady_clock::now() + WATCHING;
    for (int round = 1;; ++round) {
        if (happened())
            return true;
        relax();
        if (round % 64 != 0)
            continue;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield(); // to the thread waited for, should it wait for this processor
    }
}

// Every signal blocked in the threads started while it lives, so that a signal for the process
// goes to the owner's thread, where the program's handlers expect it: all but those a fault
// raises in the thread itself, which a blocked mask would turn into the end of the process with
// no handler run (and so no temporary removed).
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

class SignalsBlocked {
  public:
    SignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        for (const int fault : FAULT_SIGNALS)
            sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

} // namespace

WorkerTeam::WorkerTeam(int helpers)
{
    const SignalsBlocked blocked;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, HELPER_STACK);
    const auto start = [](void* team) -> void* {
        static_cast<WorkerTeam*>(team)->serve();
        return nullptr;
    };
    for (int started = 0; started < helpers; ++started) {
        pthread_t helper{};
        if (pthread_create(&helper, &attributes, start, this) != 0)
            break; // a limit on threads or memory: the team works with those it has
        helpers_.push_back(helper);
    }
    pthread_attr_destroy(&attributes);
}

WorkerTeam::~WorkerTeam()
{
    ending_.store(true, std::memory_order_relaxed);
    generation_.store(++started_, std::memory_order_seq_cst);
    if (sleepingHelpers_.load(std::memory_order_seq_cst) > 0)
        generation_.notify_all();
    for (const pthread_t helper : helpers_)
        pthread_join(helper, nullptr);
}

void WorkerTeam::publish(PartFunction function, void* context, int parts)
{
    function_.store(function, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    parts_ = parts;
    ++started_;
    claims_.store(std::uint64_t{started_} << 32 | static_cast<std::uint32_t>(parts),
                  std::memory_order_release);
    generation_.store(started_, std::memory_order_seq_cst);
    if (sleepingHelpers_.load(std::memory_order_seq_cst) > 0)
        generation_.notify_all();
}

void WorkerTeam::finish()
{
    takeParts(started_);
    // Only parts that helpers are running are left: they end within microseconds unless the
    // system has taken a helper's processor away.
    if (!watchUntil([this] { return finished_.load(std::memory_order_acquire) == parts_; }))
        while (finished_.load(std::memory_order_acquire) != parts_)
            std::this_thread::yield();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerTeam::takeParts(std::uint32_t generation)
{
    std::uint64_t claims = claims_.load(std::memory_order_acquire);
    while (claims >> 32 == generation && (claims & 0xffff'ffffu) != 0) {
        if (!claims_.compare_exchange_weak(claims, claims - 1, std::memory_order_acquire))
            continue;
        const int part = static_cast<int>((claims & 0xffff'ffffu) - 1);
        // What a part throws (a lack of memory) goes to the owner once the job is done: a
        // helper has no one to hand it to, and the owner must not leave while parts run.
        try {
            function_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed),
                                                      part);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock_);
            if (!failure_)
                failure_ = std::current_exception();
        }
        finished_.fetch_add(1, std::memory_order_release);
        claims = claims_.load(std::memory_order_acquire);
    }
}

void WorkerTeam::serve()
{
    // Until the first job, asleep: a thread just started may have taken the owner's processor.
    std::uint32_t seen = 0;
    for (bool first = true;; first = false) {
        if (first ||
            !watchUntil([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
            sleepingHelpers_.fetch_add(1, std::memory_order_seq_cst);
            generation_.wait(seen, std::memory_order_seq_cst);
            sleepingHelpers_.fetch_sub(1, std::memory_order_seq_cst);
        }
        seen = generation_.load(std::memory_order_acquire);
        if (ending_.load(std::memory_order_relaxed))
            return;
        takeParts(seen);
    }
}

} // namespace itersolve

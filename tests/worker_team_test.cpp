// The team's jobs: every part run exactly once, whichever thread takes it, and all its writes
// seen by the owner when the job returns, whether the helpers were watching or asleep.
#include "platform/worker_team.h"
#include "support/address_space.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace itersolve;

namespace {

class WorkerTeamParts : public testing::TestWithParam<int> {};

// Plain writes, one slot a part: a part run twice or not at all, or a write the owner does not
// see, shows as a wrong count.
TEST_P(WorkerTeamParts, EveryPartRunsOnceInEveryJob)
{
    WorkerTeam team(GetParam());
    EXPECT_LE(team.helpers(), GetParam());
    constexpr int PARTS = 37;
    std::vector<int> runs(PARTS);
    auto job = [&](int part) { ++runs[static_cast<std::size_t>(part)]; };
    for (int round = 1; round <= 2000; ++round) {
        team.run(job, PARTS);
        for (int part = 0; part < PARTS; ++part)
            ASSERT_EQ(runs[static_cast<std::size_t>(part)], round) << "part " << part;
    }
}

// Between jobs the owner does its own work, and now and then pauses for longer than the
// helpers watch, so that they sleep and are woken.
TEST_P(WorkerTeamParts, StartedJobsEndAtFinishAfterTheHelpersSlept)
{
    WorkerTeam team(GetParam());
    std::vector<std::atomic<int>> runs(64);
    auto job = [&](int part) { runs[static_cast<std::size_t>(part)].fetch_add(1); };
    for (int round = 1; round <= 20; ++round) {
        team.start(job, static_cast<int>(runs.size()));
        if (round % 5 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        team.finish();
        for (const std::atomic<int>& count : runs)
            ASSERT_EQ(count.load(), round);
        if (round % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

TEST_P(WorkerTeamParts, AJobOfNoPartsOrOnePartReturns)
{
    WorkerTeam team(GetParam());
    int runs = 0;
    auto job = [&](int) { ++runs; };
    team.run(job, 0);
    team.run(job, 1);
    EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Helpers, WorkerTeamParts, testing::Values(0, 1, 3, 8));

// In a child process whose address space has room for no thread's stack: the team has no
// helpers, and the owner runs every part.
TEST(WorkerTeam, WithoutRoomForThreadsTheOwnerRunsEveryPart)
{
#if defined(ITERSOLVE_SANITIZED)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers' shadow memory";
#endif
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{addressSpaceInUse() + (std::size_t{1} << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        WorkerTeam team(3);
        if (team.helpers() != 0)
            _exit(4);
        int runs = 0;
        auto job = [&](int) { ++runs; };
        team.run(job, 5);
        _exit(runs == 5 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SpareThreads, StartTheTeamOnceWhenFirstAskedFor)
{
    SpareThreads threads(2);
    WorkerTeam& team = threads.team();
    EXPECT_EQ(&threads.team(), &team);
    EXPECT_LE(team.helpers(), 2);
    EXPECT_GE(spareProcessors(), 0);
}

} // namespace

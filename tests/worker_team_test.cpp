// The team's jobs: every part run exactly once, whichever thread takes it, and all its writes
// seen by the owner when the job returns, whether the helpers were watching or asleep.
#include "platform/worker_team.h"
#include "support/address_space.h"
#include "support/child_process.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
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
    EXPECT_EQ(exitStatusInChild([] {
                  const rlimit limit{addressSpaceInUse() + (std::size_t{128} << 10), RLIM_INFINITY};
                  if (setrlimit(RLIMIT_AS, &limit) != 0)
                      return 3;
                  WorkerTeam team(3);
                  if (team.helpers() != 0)
                      return 4;
                  int runs = 0;
                  auto job = [&](int) { ++runs; };
                  team.run(job, 5);
                  return runs == 5 ? 0 : 5;
              }),
              0);
}

// A part that throws (a lack of memory, say) does not end the helper that runs it: the job's
// other parts still run, and the owner gets the exception once all are done.
TEST_P(WorkerTeamParts, WhatAPartThrowsTheOwnerGetsOnceAllAreDone)
{
    WorkerTeam team(GetParam());
    std::vector<std::atomic<int>> runs(40);
    auto job = [&](int part) {
        runs[static_cast<std::size_t>(part)].fetch_add(1);
        if (part % 13 == 5)
            throw std::bad_alloc();
    };
    EXPECT_THROW(team.run(job, static_cast<int>(runs.size())), std::bad_alloc);
    for (const std::atomic<int>& count : runs)
        EXPECT_EQ(count.load(), 1);
    team.run(job, 5); // the team works on, and its job's failure is its own
    EXPECT_NO_THROW(team.run(job, 3));
}

// A signal for the process goes to the owner's thread; one that a fault raises in a helper is
// the helper's own, so that the program's handler still runs (and removes its temporaries).
// (After the test without room for threads: the stacks of the threads ended here stay with the C
// library, which would start that test's threads in them.)
TEST(WorkerTeam, HelpersTakeOnlyTheSignalsOfTheirOwnFaults)
{
    WorkerTeam team(2);
    if (team.helpers() == 0)
        GTEST_SKIP() << "no thread could be started";
    const pthread_t owner = pthread_self();
    std::atomic<int> helperParts = 0;
    std::atomic<int> wrongMasks = 0;
    auto job = [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // room for the other threads
        if (pthread_equal(pthread_self(), owner))
            return;
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        ++helperParts;
        for (const int blocked : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGRTMIN})
            wrongMasks += sigismember(&mask, blocked) != 1;
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            wrongMasks += sigismember(&mask, fault) != 0;
    };
    for (int round = 0; round < 50 && helperParts == 0; ++round)
        team.run(job, 8);
    ASSERT_GT(helperParts.load(), 0) << "no part ran on a helper";
    EXPECT_EQ(wrongMasks.load(), 0);
}

} // namespace

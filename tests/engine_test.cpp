// The engine of a run: its team started once, when first asked for, and none under a limit on
// memory.
#include "platform/engine.h"
#include "support/child_process.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace itersolve;

namespace {

TEST(Engine, StartTheTeamOnceWhenFirstAskedFor)
{
    Engine threads(2);
    WorkerTeam* const team = threads.team();
    ASSERT_NE(team, nullptr) << "no thread could be started";
    EXPECT_EQ(threads.team(), team);
    EXPECT_LE(team->helpers(), 2);
    EXPECT_EQ(Engine(0).team(), nullptr);
}

// Under a limit on the address space a run starts no helper, so that what fits alone fits.
TEST(Engine, NoneUnderALimitOnMemory)
{
    EXPECT_EQ(exitStatusInChild([] {
                  const rlimit limit{std::size_t{1} << 40, RLIM_INFINITY};
                  if (setrlimit(RLIMIT_AS, &limit) != 0)
                      return 3;
                  return helpersToSpare(3) == 0 && helpersFor(8) == 0 && helpersFor({}) == 0 ? 0
                                                                                             : 4;
              }),
              0);
    EXPECT_GE(helpersToSpare(3), 0);
    EXPECT_LE(helpersToSpare(3), 3);
}

// --threads counts the program's own thread; without it, one for each processor the process
// may use, at most DEFAULT_THREADS in all.
TEST(Engine, HelpersForTheThreadsAskedFor)
{
    EXPECT_EQ(helpersFor(1), 0);
    EXPECT_EQ(helpersFor(5), 4);
    EXPECT_EQ(helpersFor(256), 255);
    EXPECT_EQ(helpersFor({}), helpersToSpare(DEFAULT_THREADS - 1));
    EXPECT_LE(helpersFor({}), DEFAULT_THREADS - 1);
}

} // namespace

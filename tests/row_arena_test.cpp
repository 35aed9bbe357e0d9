// The pages that the matrix's rows and the sweeps' copy live in, and the rows' ownership of them.
#include "platform/fresh_pages.h"
#include "records/linear_system.h"
#include "support/address_space.h"
#include "support/child_process.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

bool allZeros(const FreshPages& pages, std::size_t bytes)
{
    const auto* const first = static_cast<const unsigned char*>(pages.get());
    return std::all_of(first, first + bytes, [](unsigned char byte) { return byte == 0; });
}

TEST(FreshPages, ZeroedWritableAndAlignedAsPromised)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const struct {
        std::size_t bytes;
        std::uintptr_t alignment;
    } cases[] = {
        {0, page},          {1, page},      {page + 1, page},
        {MIB - 1, page},    {MIB, 2 * MIB}, {2 * MIB + 8, 2 * MIB},
        {5 * MIB, 2 * MIB},
    };
    for (const auto& c : cases) {
        FreshPages pages = takeFreshPages(c.bytes);
        ASSERT_NE(pages.get(), nullptr) << c.bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.get()) % c.alignment, 0u) << c.bytes;
        EXPECT_TRUE(allZeros(pages, c.bytes)) << c.bytes;
        std::fill_n(static_cast<unsigned char*>(pages.get()), c.bytes, 0xa5);
    }
}

// Offering memory already written to huge pages is advice only: what it holds stays, whatever
// its size and alignment (less than a huge page, or one that straddles two).
TEST(FreshPages, OfferedHugePagesKeepWhatTheyHold)
{
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{100}, MIB, 5 * MIB + 3}) {
        std::vector<unsigned char> table(bytes + 1);
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<unsigned char>(i * 7);
        offerHugePages(table.data() + 1, bytes);
        for (std::size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(table[i], static_cast<unsigned char>(i * 7)) << bytes << " at " << i;
    }
}

// In a child process whose address space is limited to what it has and 3 MiB more: the huge
// pages' rounding and alignment would take 4 MiB, so 1.5 MiB come in small pages; 8 MiB do not
// come at all, and say so.
TEST(FreshPages, WithoutRoomForHugePagesTheBytesAskedForOrBadAlloc)
{
#if defined(ITERSOLVE_SANITIZED)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers' shadow memory";
#endif
    EXPECT_EQ(exitStatusInChild([] {
                  const rlimit limit{addressSpaceInUse() + 3 * MIB, RLIM_INFINITY};
                  if (limit.rlim_cur == 3 * MIB || setrlimit(RLIMIT_AS, &limit) != 0)
                      return 3;
                  try {
                      FreshPages pages = takeFreshPages(3 * MIB / 2);
                      if (!allZeros(pages, 3 * MIB / 2))
                          return 4;
                      std::fill_n(static_cast<unsigned char*>(pages.get()), 3 * MIB / 2, 0xa5);
                  } catch (const std::bad_alloc&) {
                      return 5;
                  }
                  try {
                      const FreshPages pages = takeFreshPages(8 * MIB);
                      return 6;
                  } catch (const std::bad_alloc&) {
                      return 0;
                  }
              }),
              0);
}

TEST(RowArena, GivesWhatItHasThenNothing)
{
    RowArena arena(10);
    double* const first = arena.take(4);
    double* const second = arena.take(6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first + 4);
    EXPECT_EQ(arena.take(1), nullptr);
    EXPECT_TRUE(arena.holds(first + 9));
    EXPECT_FALSE(arena.holds(first + 10));
    const double elsewhere = 0;
    EXPECT_FALSE(arena.holds(&elsewhere));
}

TEST(MatrixRows, LieSideBySideInOneArena)
{
    Matrix matrix = createMatrix();
    createMatrixRows(matrix, 3, 5);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(matrix.data[k].size(), 5u);
        EXPECT_EQ(matrix.data[k].get_allocator(), matrix.data[0].get_allocator());
        EXPECT_TRUE(matrix.data[0].get_allocator().arena->holds(matrix.data[k].data()));
    }
    EXPECT_EQ(matrix.data[1].data(), matrix.data[0].data() + 5);
}

// The arena has room for the rows as made; a row that grows, a copy and a row that leaves its
// matrix each keep values of their own, and the arena lasts as long as a row needs it (the
// sanitizer and valgrind runs of this test see any use after it is gone).
TEST(MatrixRows, OutgrowCopyAndOutliveTheirMatrix)
{
    Row kept;
    Matrix copy;
    {
        Matrix matrix = createMatrix();
        createMatrixRows(matrix, 2, 2);
        const std::shared_ptr<RowArena> arena = matrix.data[1].get_allocator().arena;
        matrix.data[0] = Row{1, 2};
        matrix.data[1].resize(1000, 7.0); // beyond the arena: the free store takes it
        EXPECT_FALSE(arena->holds(matrix.data[1].data()));
        copy = matrix;
        kept = std::move(matrix.data[0]);
        createMatrixRows(matrix, 1);
        matrix.data[0][0] = 9;
    }
    EXPECT_EQ(kept, (Row{1, 2}));
    EXPECT_EQ(copy.data[1].size(), 1000u);
    EXPECT_EQ(copy.data[1][999], 7.0);
    EXPECT_EQ(copy.data[0].get_allocator().arena, nullptr);
    kept.push_back(3);
    EXPECT_EQ(kept, (Row{1, 2, 3}));
}

TEST(MatrixRows, NoneForAnEmptyMatrix)
{
    Matrix matrix = createMatrix();
    createMatrixRows(matrix, 3);
    createMatrixRows(matrix, 0);
    EXPECT_EQ(matrix.n(), 0);
}

} // namespace

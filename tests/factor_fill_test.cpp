// The factors' entries from the pattern alone, against symbolic elimination on a dense table of
// the pattern (each pivot joins the rows and columns it meets), and the bound of an LU against
// the factors Eigen's SparseLU makes with its own pivoting.
#include "methods/factor_fill.h"

#include <Eigen/SparseLU>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

using namespace itersolve;

namespace {

using Table = std::vector<std::vector<bool>>; // [row][column]: an entry stands there

// A square pattern in compressed columns: the rows of column c are row[start[c]] up to but not
// including row[start[c + 1]], so start holds n + 1 offsets. The tests take and use each view
// within one full expression, while the temporary Pattern still lives.
struct Pattern {
    std::vector<int> start;
    std::vector<int> row;
    ColumnPattern view() const { return {start, row}; }
};

// Walks the table column by column with rows ascending. The table {{1, 1}, {0, 1}} gives start {0,
// 1, 3} and row {0, 0, 1}.
Pattern byColumns(const Table& table)
{
    Pattern pattern{{0}, {}};
    const int n = static_cast<int>(table.size());
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r)
            if (table[r][c])
                pattern.row.push_back(r);
        // Closes the column even when it is empty; its two offsets are then equal and the later
        // columns keep their places.
        pattern.start.push_back(static_cast<int>(pattern.row.size()));
    }
    return pattern;
}

// The entries of L, its diagonal included, where the symmetric table is eliminated in order.
std::uint64_t eliminated(Table table)
{
    // The table came by value because the elimination writes its fill into it.
    const std::size_t n = table.size();
    std::uint64_t entries = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Column k is final here: earlier pivots have already joined their fill to it, and later
        // ones touch only rows and columns beyond themselves. The diagonal counts even where the
        // table lacks it.
        for (std::size_t i = k; i < n; ++i)
            entries += i == k || table[i][k];
        for (std::size_t i = k + 1; i < n; ++i)
            for (std::size_t j = k + 1; j < n; ++j)
                if (table[i][k] && table[k][j])
                    table[i][j] = true;
    }
    return entries;
}

// The table with row and column c moved to rowOrder[c] and columnOrder[c].
Table reordered(const Table& table, const std::vector<int>& rowOrder,
                const std::vector<int>& columnOrder)
{
    // Both orders give new places, not old ones: rowOrder {2, 0, 1} moves row 0 to row 2. Each
    // must be a permutation, or entries would land on one another.
    Table moved(table.size(), std::vector<bool>(table.size()));
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t c = 0; c < table.size(); ++c)
            moved[rowOrder[r]][columnOrder[c]] = table[r][c];
    return moved;
}

// Bᵀ B's pattern.
Table normalEquations(const Table& B)
{
    // Entry (i, j) stands as soon as one row of B holds both columns, whatever sums might cancel
    // in numbers. A row with entries in columns 0 and 2 gives (0, 0), (0, 2), (2, 0) and (2, 2),
    // so the product is symmetric, as eliminated() needs.
    const std::size_t n = B.size();
    Table product(n, std::vector<bool>(n));
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (B[r][i] && B[r][j])
                    product[i][j] = true;
    return product;
}

// A random pattern of about `fill` entries in each row, the diagonal always given; symmetric on
// demand.
Table randomTable(std::mt19937& random, int n, double fill, bool symmetric)
{
    std::bernoulli_distribution entry(fill / n);
    Table table(static_cast<std::size_t>(n), std::vector<bool>(static_cast<std::size_t>(n)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (r == c || entry(random)) {
                // The diagonal gets here without a draw. On symmetric demand each mirrored pair
                // has two draws, so at a chance of 0.1 a draw the pair stands with chance 0.19.
                table[r][c] = true;
                if (symmetric)
                    table[c][r] = true;
            }
    return table;
}

std::vector<int> randomOrder(std::mt19937& random, int n)
{
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

TEST(FactorFill, CholeskyEntriesAreThoseOfTheElimination)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 23;
        const Table table = randomTable(random, n, 1 + trial % 4, true);
        const std::vector<int> order = randomOrder(random, n);
        // The function gets the pattern unmoved together with the order, while the reference moves
        // the table first and eliminates it from 0 upwards. They agree only if the order is read
        // as new places.
        EXPECT_EQ(choleskyEntries(byColumns(table).view(), order),
                  eliminated(reordered(table, order, order)))
            << "trial " << trial;
    }
}

TEST(FactorFill, AnArrowFillsEverythingWithItsHubFirstAndNothingWithItLast)
{
    const int n = 6;
    Table arrow(n, std::vector<bool>(n));
    for (int k = 0; k < n; ++k)
        arrow[k][k] = arrow[0][k] = arrow[k][0] = true;
    std::vector<int> natural(n);
    std::iota(natural.begin(), natural.end(), 0);
    // Place k goes to 5 - k, which is its own inverse, so this test does not depend on which way
    // an order is read.
    std::vector<int> reversed(natural.rbegin(), natural.rend());
    // Pivot 0 meets every other row and joins them all: 6 + 5 + 4 + 3 + 2 + 1 = 21.
    EXPECT_EQ(choleskyEntries(byColumns(arrow).view(), natural), 21U) << "the dense triangle";
    // The hub is now the last pivot. Each of the five before it meets the hub alone and adds no
    // fill: 5 × 2 + 1 = 11.
    EXPECT_EQ(choleskyEntries(byColumns(arrow).view(), reversed), 11U) << "the arrow alone";
}

TEST(FactorFill, NormalEquationsEntriesAreThoseOfItsElimination)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 19;
        const Table table = randomTable(random, n, 1 + trial % 3, false);
        const std::vector<int> order = randomOrder(random, n);
        // Only the columns are reordered; moving rows of B would leave the pattern of Bᵀ B as it
        // is.
        std::vector<int> rowsKept(static_cast<std::size_t>(n));
        std::iota(rowsKept.begin(), rowsKept.end(), 0);
        EXPECT_EQ(normalEquationsEntries(byColumns(table).view(), order),
                  eliminated(normalEquations(reordered(table, rowsKept, order))))
            << "trial " << trial;
    }
}

// Whatever rows SparseLU's pivoting swaps, L and U each hold no more entries than the bound.
TEST(FactorFill, TheBoundHoldsTheFactorsOfPartialPivoting)
{
    using Columns = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    std::mt19937 random(13);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int trial = 0; trial < 100; ++trial) {
        const int n = 5 + trial % 40;
        const Table table = randomTable(random, n, 3, false);
        std::vector<Eigen::Triplet<double>> entries;
        // Diagonal values stay within 0.01 and the others within 1, so the largest entry of a
        // column often lies off the diagonal and the pivoting really swaps rows.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (table[r][c])
                    entries.emplace_back(r, c, r == c ? 0.01 * value(random) : value(random));
        Columns A(n, n);
        A.setFromTriplets(entries.begin(), entries.end());
        Eigen::SparseLU<Columns, Eigen::COLAMDOrdering<int>> lu(A);
        ASSERT_EQ(lu.info(), Eigen::Success) << "trial " << trial;
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
        // The ordering is worked out again on the same matrix, so that the bound is taken for the
        // column order the factorization starts from.
        Eigen::COLAMDOrdering<int>()(A, order);
        // Entry c is the new place of column c, the same sense in which the tests above pass their
        // orders.
        const std::vector<int> newIndex(order.indices().data(), order.indices().data() + n);
        const std::uint64_t bound = normalEquationsEntries(byColumns(table).view(), newIndex);
        EXPECT_LE(static_cast<std::uint64_t>(lu.nnzL()), bound) << "trial " << trial;
        EXPECT_LE(static_cast<std::uint64_t>(lu.nnzU()), bound) << "trial " << trial;
    }
}

} // namespace

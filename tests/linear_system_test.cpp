/*
 * Checks the text that vectors and matrices print as, and what sizing and freeing leave behind.
 * Printing goes to a stream held by an OutputCapture, so a test compares the whole text,
 * separators and line feeds included. A matrix is created, then sized, and only then given its
 * rows, because sizing discards earlier contents.
 */
#include "records/linear_system.h"

#include "support/streams.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace itersolve;

namespace {

std::string printed(const Vector& vector)
{
    OutputCapture out;
    printVector(vector, out.stream());
    return out.text();
}

TEST(PrintVector, WritesEveryValueInExponentFormThenALineFeed)
{
    EXPECT_EQ(printed(Vector{{1, 2}}), "1.000000e+00, 2.000000e+00, \n");
    // Six decimals are kept, so -1234.5678 rounds to -1.234568e+03, and 1e-300 takes a third
    // exponent digit.
    EXPECT_EQ(printed(Vector{{0.25, -1234.5678, 1e-300}}),
              "2.500000e-01, -1.234568e+03, 1.000000e-300, \n");
}

TEST(PrintVector, EmptyVectorWritesOnlyTheLineFeed) { EXPECT_EQ(printed(Vector{}), "\n"); }

TEST(PrintVector, NonFiniteValuesKeepTheirSign)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(printed(Vector{{inf, -inf, nan, -nan}}), "inf, -inf, nan, -nan, \n");
}

// Only the first n values of each row are the matrix; rows that were never filled still print
// (and sweep) as n zeros each, never as a read beyond their storage.
TEST(PrintMatrix, WritesTheFirstNColumnsOfEachRow)
{
    const struct {
        const char* name;
        int rows;
        int width;
        std::vector<Row> filled; // rows given whole; the others stay as made
        std::string printed;
    } cases[] = {
        {"further columns left out",
         2,
         2,
         {{4, 1, 1, 0.5}, {1, 3, 2, 0.5}},
         "4.000000e+00, 1.000000e+00, \n1.000000e+00, 3.000000e+00, \n"},
        {"one by one", 1, 1, {{4, 7}}, "4.000000e+00, \n"},
        {"rows not yet filled are zeros",
         2,
         4,
         {{4, 0, 0, 0}},
         "4.000000e+00, 0.000000e+00, \n0.000000e+00, 0.000000e+00, \n"},
    };
    for (const auto& c : cases) {
        Matrix matrix = createMatrix();
        createMatrixRows(matrix, c.rows, c.width);
        // Assignment replaces a whole row, so its length need not match c.width: the first case
        // puts four values into rows made for two. Rows past filled.size() keep their zeros, like
        // the second row of the last case.
        for (std::size_t k = 0; k < c.filled.size(); ++k)
            matrix.data[k] = c.filled[k];
        OutputCapture out;
        printMatrix(matrix, out.stream());
        EXPECT_EQ(out.text(), c.printed) << c.name;
    }
}

TEST(Records, SizingAgainReplacesTheOldContents)
{
    Matrix matrix = createMatrix();
    createMatrixRows(matrix, 3);
    matrix.data[0] = {1, 2, 3, 4};
    createMatrixRows(matrix, 2);
    EXPECT_EQ(matrix.n(), 2);
    // With no width given, a row is as long as the row count, here two, and the earlier 1 and 2
    // are gone.
    EXPECT_EQ(matrix.data[0], (Row{0, 0}));

    Vector vector = createVector();
    initVector(vector, 3);
    vector.data[2] = 5;
    initVector(vector, 2);
    EXPECT_EQ(vector.n(), 2);
    EXPECT_EQ(vector.data[1], 0.0);

    // Freed records can still be asked for their size, which is then 0.
    freeMatrix(matrix);
    freeVector(vector);
    EXPECT_EQ(matrix.n(), 0);
    EXPECT_EQ(vector.n(), 0);
}

} // namespace

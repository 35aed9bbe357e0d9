// Matrix and vector records that carry the system, its initial guess and every iterate.
#pragma once

#include "platform/row_arena.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace itersolve {

// The printed digits, the nan rules of the sweeps and the exact reading and printing all rest
// on IEEE-754 binary64 arithmetic.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be an IEEE-754 binary64");
// Every product and difference is rounded to double on its own; a processor that keeps wider
// intermediates (the x87 unit of 32-bit x86) would print other digits. There the build chooses
// SSE2 arithmetic.
static_assert(FLT_EVAL_METHOD == 0,
              "intermediate results must be rounded to their type: on 32-bit x86 build with "
              "-msse2 -mfpmath=sse");

// A vector of doubles; its size is that of its storage, so the two cannot disagree.
struct Vector {
    std::vector<double> data;

    int n() const { return static_cast<int>(data.size()); }
};

// A row of the matrix, in the matrix's own pages when createMatrixRows made it.
using Row = std::vector<double, RowAllocator<double>>;

// A square matrix stored as rows. A row may be wider than n: rows come straight from the
// system file and keep the right-hand side (and initial guess) behind their first n values.
// Every row holds at least n values (zeros until written), so the printing and the sweeps may
// read n values from each; only a caller that writes `data` itself could break that.
struct Matrix {
    std::vector<Row> data;

    int n() const { return static_cast<int>(data.size()); }
};

// A square matrix kept as compressed sparse rows, its diagonal apart: what a Matrix Market
// system past the plain layout's size is held as, so that memory and every sweep cost what the
// stored entries cost. Row k's entries off the diagonal are [rowStart[k], rowStart[k + 1]) of
// `column` and `value`, in column order; those left of the diagonal come before upperStart[k]. An
// entry the file does not hold is a zero, the diagonal's included.
struct SparseMatrix {
    std::vector<double> diagonal;
    std::vector<std::size_t> rowStart; // n + 1 offsets
    std::vector<std::size_t> upperStart;
    std::vector<std::uint32_t> column;
    std::vector<double> value;
    std::size_t storedDiagonals = 0; // of the diagonal's entries, those the file gave

    int n() const { return static_cast<int>(diagonal.size()); }
    // The entries the file gave, the diagonal's among them.
    std::size_t nonzeros() const { return value.size() + storedDiagonals; }
};

// A system A·x = b with its initial guess x, as the system file gives them. Its matrix is
// either A's dense rows or, past what those are used for, `sparse`; the other one is empty.
struct LinearSystem {
    Matrix A;
    Vector b;
    Vector x;
    SparseMatrix sparse = {};
    // b was made as A·(1, ..., 1), so the solution is known: all ones, to b's rounding.
    bool solutionIsOnes = false;

    bool isSparse() const { return sparse.n() > 0; }
    int n() const { return x.n(); }
};

Matrix createMatrix();
// Gives the matrix `rows` rows of `width` zeros (at least `rows`, so that the rows can carry
// the file's further columns); whatever it held before is released.
void createMatrixRows(Matrix& matrix, int rows, int width);
inline void createMatrixRows(Matrix& matrix, int rows) { createMatrixRows(matrix, rows, rows); }
void freeMatrix(Matrix& matrix);

Vector createVector();
// Sizes the vector to `size` values (zero until written); its old storage is released.
void initVector(Vector& vector, int size);
void freeVector(Vector& vector);

// One line per row, the first n values of each in the "%le, " form, or with `digits`
// significant digits in the same exponent form, "%.{digits-1}e, ".
void printMatrix(const Matrix& matrix, std::FILE* out = stdout);
void printMatrix(const Matrix& matrix, std::FILE* out, int digits);
// One line: every value in the "%le, " form (or with `digits` digits), then a line feed.
void printVector(const Vector& vector, std::FILE* out = stdout);
void printVector(const Vector& vector, std::FILE* out, int digits);

} // namespace itersolve

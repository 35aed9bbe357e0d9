/*
 * Creates, empties and prints the dense records. The rows createMatrixRows makes share one arena
 * through their allocators, and printing builds each line in memory before writing it with a
 * single fwrite.
 */
#include "records/linear_system.h"

#include "records/values_text.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace itersolve {

namespace {

void printValues(const double* values, int count, std::FILE* out, int digits, NumberListForm form)
{
    // Left uninitialised, since only the bytes up to the end that writeValuesText returns are
    // written out.
    const auto line = std::make_unique_for_overwrite<char[]>(longestValuesText(count, digits));
    const char* const end = writeValuesText(line.get(), values, count, digits, form);
    std::fwrite(line.get(), 1, static_cast<std::size_t>(end - line.get()), out);
}

} // namespace

Matrix createMatrix() { return Matrix{}; }

void createMatrixRows(Matrix& matrix, int rows, int width)
{
    freeMatrix(matrix); // before the new rows are made, so that the old ones never add to them
    if (rows <= 0)
        return;
    // Raises a width below `rows` to `rows`, so every row holds at least n values: 3 rows of width
    // 5 need 15 doubles, 3 of width 1 need 9.
    const auto values = static_cast<std::size_t>(std::max(rows, width));
    const RowAllocator<double> fromArena{
        std::make_shared<RowArena>(static_cast<std::size_t>(rows) * values)};
    matrix.data.reserve(static_cast<std::size_t>(rows));
    for (int k = 0; k < rows; ++k)
        matrix.data.emplace_back(values, 0.0, fromArena);
}

void freeMatrix(Matrix& matrix) { matrix = Matrix{}; }

Vector createVector() { return Vector{}; }

void initVector(Vector& vector, int size) { vector.data.assign(size, 0.0); }

void freeVector(Vector& vector) { vector = Vector{}; }

void printMatrix(const Matrix& matrix, std::FILE* out, int digits)
{
    const NumberListForm form = bestNumberListForm();
    // Prints n values, not row.size(), so further columns kept behind them stay out of the output.
    for (const Row& row : matrix.data)
        printValues(row.data(), matrix.n(), out, digits, form);
}

void printVector(const Vector& vector, std::FILE* out, int digits)
{
    printValues(vector.data.data(), vector.n(), out, digits, bestNumberListForm());
}

void printMatrix(const Matrix& matrix, std::FILE* out) { printMatrix(matrix, out, DEFAULT_DIGITS); }

void printVector(const Vector& vector, std::FILE* out) { printVector(vector, out, DEFAULT_DIGITS); }

} // namespace itersolve

/*
 * Creates, clears and prints the system's matrix and vectors. Both print functions pass their
 * values to one formatter, which builds a whole line in memory and writes it with a single call.
 */
#include "linear_system.h"

#include "number_writer.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

// The longest "%le, " text.
constexpr int MAX_VALUE_TEXT = MAX_NUMBER_TEXT + 2;

void printValues(const double* values, int count, std::FILE* out)
{
    // The extra character is for the newline, so a count of zero still has room for its empty
    // line.
    const auto line = std::make_unique_for_overwrite<char[]>(
        static_cast<std::size_t>(count) * MAX_VALUE_TEXT + 1);
    char* next = line.get();
    for (int i = 0; i < count; ++i) {
        next = writeNumber(next, values[i]);
        *next++ = ',';
        *next++ = ' ';
    }
    *next++ = '\n';
    std::fwrite(line.get(), 1, static_cast<std::size_t>(next - line.get()), out);
}

} // namespace

Matrix createMatrix() { return Matrix{}; }

void createMatrixRows(Matrix& matrix, int rows, int width)
{
    // Rows are never shorter than the matrix is high: 3 rows of width 2 become 3 × 3, and of width
    // 5, 3 × 5.
    matrix.data.assign(rows, std::vector<double>(std::max(rows, width), 0.0));
}

void freeMatrix(Matrix& matrix) { matrix = Matrix{}; }

Vector createVector() { return Vector{}; }

void initVector(Vector& vector, int size) { vector.data.assign(size, 0.0); }

void freeVector(Vector& vector) { vector = Vector{}; }

void printMatrix(const Matrix& matrix, std::FILE* out)
{
    for (const std::vector<double>& row : matrix.data)
        printValues(row.data(), matrix.n(), out);
}

void printVector(const Vector& vector, std::FILE* out)
{
    printValues(vector.data.data(), vector.n(), out);
}

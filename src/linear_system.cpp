#include "linear_system.h"

#include <charconv>
#include <string>

namespace {

// The longest "%le, " text: "-1.234567e-308, ".
constexpr int MAX_VALUE_TEXT = 16;

// Writes the values as printf's "%le, " would, one value after another, then a line feed;
// to_chars rounds the exact decimal value to nearest with ties to even as printf does, and
// writes inf, -inf, nan and -nan as printf does.
void printValues(const double* values, int count, std::FILE* out)
{
    std::string line(static_cast<std::size_t>(count) * MAX_VALUE_TEXT + 1, '\0');
    char* next = line.data();
    char* const end = line.data() + line.size();
    for (int i = 0; i < count; ++i) {
        next = std::to_chars(next, end, values[i], std::chars_format::scientific, 6).ptr;
        *next++ = ',';
        *next++ = ' ';
    }
    *next++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(next - line.data()), out);
}

} // namespace

Matrix createMatrix() { return Matrix{}; }

void createMatrixRows(Matrix& matrix, int rows) { matrix.data.assign(rows, {}); }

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

#include "linear_system.h"

namespace {

void printValues(const double *values, int count, std::FILE *out)
{
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "%le, ", values[i]);
    std::fputc('\n', out);
}

} // namespace

Matrix createMatrix() { return Matrix{}; }

void createMatrixRows(Matrix &matrix, int rows) { matrix.data.assign(rows, {}); }

void freeMatrix(Matrix &matrix) { matrix = Matrix{}; }

Vector createVector() { return Vector{}; }

void initVector(Vector &vector, int size) { vector.data.assign(size, 0.0); }

void freeVector(Vector &vector) { vector = Vector{}; }

void printMatrix(const Matrix &matrix, std::FILE *out)
{
    for (const std::vector<double> &row : matrix.data)
        printValues(row.data(), matrix.n(), out);
}

void printVector(const Vector &vector, std::FILE *out)
{
    printValues(vector.data.data(), vector.n(), out);
}

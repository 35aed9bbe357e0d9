#include "reference_forms.h"

#include "system_file.h"

#include <cmath>

namespace {

bool isLineEnd(int c) { return c == '\n' || c == EOF; }

bool isTrailingBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

bool onlyBlanksToLineEnd(std::FILE* file)
{
    int c = 0;
    do
        c = std::fgetc(file);
    while (isTrailingBlank(c));
    if (isLineEnd(c))
        return true;
    std::ungetc(c, file);
    return false;
}

// When both factors are not numbers, the coefficient's sign and payload are the result.
double product(double a, double y) { return std::isnan(a) ? a : a * y; }

double referenceRowValue(const Matrix& A, const Vector& b, int k, const Vector& left,
                         const Vector& right)
{
    const std::vector<double>& row = A.data[k];
    double value = b.data[k];
    for (int j = 0; j < k; ++j)
        value = value - product(row[j], left.data[j]);
    for (int j = k + 1; j < A.n(); ++j)
        value = value - product(row[j], right.data[j]);
    return value / row[k];
}

} // namespace

int referenceReadMatrixLine(std::FILE* file, std::span<double> matrixLine)
{
    int col = 0;
    while (true) {
        double value = 0;
        if (std::fscanf(file, "%lf", &value) != 1)
            return LINE_NO_NUMBER;
        if (col == static_cast<int>(matrixLine.size()))
            return LINE_TOO_LONG;
        matrixLine[col++] = value;
        const int nextChar = std::fgetc(file);
        if (isLineEnd(nextChar) || (isTrailingBlank(nextChar) && onlyBlanksToLineEnd(file)))
            return col;
    }
}

void referenceSweepJacobi(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = referenceRowValue(A, b, k, prev, prev);
}

void referenceSweepGaussSeidel(const Matrix& A, const Vector& b, const Vector& prev, Vector& cur)
{
    for (int k = 0; k < A.n(); ++k)
        cur.data[k] = referenceRowValue(A, b, k, cur, prev);
}

void referencePrintVector(const Vector& vector, std::FILE* out)
{
    for (double value : vector.data)
        std::fprintf(out, "%le, ", value);
    std::fputc('\n', out);
}

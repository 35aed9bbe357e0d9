#include "system_file.h"

#include <memory>
#include <utility>

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

bool isLineEnd(int c) { return c == '\n' || c == EOF; }

bool isTrailingBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Called after a blank, tab or carriage return that followed a number. When only such
// characters remain before the line feed (or the end of the file), they end the line, so that
// CRLF files and lines with trailing blanks keep their rows apart. Otherwise the first other
// character is put back and the blanks were a separator.
bool onlyBlanksToLineEnd(std::FILE *file)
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

// In the initial-guess layout the row that failed to read lies outside the system, and the
// last column of every row, taken so far as b, is the initial guess.
void useInitialGuessLayout(Matrix &matrix, Vector &b, Vector &x, const Console &console)
{
    std::fputs("Optional parameters are being used\n", console.out);
    matrix.data.pop_back();
    b.data.pop_back();
    x.data = b.data;
    const int cols = matrix.n();
    for (int j = 0; j < cols; ++j)
        b.data[j] = matrix.data[j][cols];
}

bool readSystem(std::FILE *file, Matrix &matrix, Vector &b, Vector &x, const Console &console)
{
    std::vector<double> firstLineBuffer(FIRST_LINE_CAPACITY);
    const int colsInFile = readMatrixLine(file, firstLineBuffer);
    if (colsInFile == LINE_NO_NUMBER) {
        reportError(console, "Unexpected input on line 0\n");
        return false;
    }
    if (colsInFile == LINE_TOO_LONG) {
        reportError(console, "Exceeded maximum matrix size of %i\n", MAX_SYSTEM_SIZE);
        return false;
    }
    if (colsInFile == 1) {
        reportError(console,
                    "Line 0 holds a single value - a system needs at least one equation!\n");
        return false;
    }

    const int cols = colsInFile - 1;
    initVector(b, cols);
    initVector(x, cols); // the plain layout's initial guess: zeros
    b.data[0] = firstLineBuffer[cols];
    firstLineBuffer.resize(colsInFile);
    createMatrixRows(matrix, cols);
    matrix.data[0] = std::move(firstLineBuffer);

    for (int i = 1; i < cols; ++i) {
        std::vector<double> &row = matrix.data[i];
        row.resize(colsInFile);
        const int colsInLine = readMatrixLine(file, row);
        if (colsInLine == colsInFile) {
            b.data[i] = row[cols];
            continue;
        }
        if (colsInLine >= 0) {
            reportError(console, "Illegal line length found in line %i\n", i + 1);
            return false;
        }
        if (i == cols - 1) {
            useInitialGuessLayout(matrix, b, x, console);
            return true;
        }
        reportError(console, "Line %i contains illegal formatting - please fix!\n", i + 1);
        return false;
    }
    return true;
}

} // namespace

int readMatrixLine(std::FILE *file, std::span<double> matrixLine)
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

bool load(const char *filePath, Matrix &matrix, Vector &b, Vector &x, const Console &console)
{
    const FileHandle file(std::fopen(filePath, "r"), &std::fclose);
    if (!file) {
        reportError(console, "Failed to open file \"%s\"\n", filePath);
        return false;
    }
    if (readSystem(file.get(), matrix, b, x, console))
        return true;
    // Rows after the failing line were never read; nothing half-filled is kept.
    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    return false;
}

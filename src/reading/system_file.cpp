#include "reading/system_file.h"

#include "reading/number_reader.h"
#include "reading/number_scan.h"
#include "reading/shared_rows.h"
#include "reading/usual_line.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace itersolve {

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

bool isLineEnd(int c) { return c == '\n' || c == END_OF_TEXT; }

bool isTrailingBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Called after a blank, tab or carriage return that followed a number. When only such
// characters remain before the line feed (or the end of the file), they end the line, so that
// CRLF files and lines with trailing blanks keep their rows apart. Otherwise the blanks were a
// separator, and the next number is read from the first other character on.
bool onlyBlanksToLineEnd(FileText& text)
{
    while (isTrailingBlank(peekChar(text)))
        ++text.pos;
    const int c = peekChar(text);
    if (!isLineEnd(c))
        return false;
    text.pos += c != END_OF_TEXT;
    return true;
}

// In the initial-guess layout the row that failed to read lies outside the system, and the
// last column of every row, taken so far as b, is the initial guess.
void useInitialGuessLayout(Matrix& matrix, Vector& b, Vector& x, const Console& console)
{
    std::fputs("Optional parameters are being used\n", console.out);
    matrix.data.pop_back();
    b.data.pop_back();
    x.data = b.data;
    const int cols = matrix.n();
    for (int j = 0; j < cols; ++j)
        b.data[j] = matrix.data[j][cols];
}

bool readSystem(FileText& file, Matrix& matrix, Vector& b, Vector& x, const Console& console,
                Engine* threads)
{
    std::vector<double> firstLineBuffer(FIRST_LINE_CAPACITY);
    const LineRead firstLine = readMatrixLine(file, firstLineBuffer);
    switch (firstLine.outcome) {
    case LineOutcome::READ_FAILED:
        return false;
    case LineOutcome::NO_NUMBER:
        reportError(console, "Unexpected input on line 0\n");
        return false;
    case LineOutcome::TOO_LONG:
        reportError(console, "Exceeded maximum matrix size of %i\n", MAX_SYSTEM_SIZE);
        return false;
    case LineOutcome::VALUES:
        break;
    }
    const int colsInFile = firstLine.count;
    if (colsInFile == 1) {
        reportError(console,
                    "Line 0 holds a single value - a system needs at least one equation!\n");
        return false;
    }

    const int cols = colsInFile - 1;
    initVector(b, cols);
    initVector(x, cols); // the plain layout's initial guess: zeros
    b.data[0] = firstLineBuffer[cols];
    createMatrixRows(matrix, cols, colsInFile);
    std::copy_n(firstLineBuffer.begin(), colsInFile, matrix.data[0].begin());

    const bool together = readsRowsWellTogether(file) && teamFor(threads, cols) != nullptr;
    const int readTogether = together ? readRowsTogether(file, matrix, 1, cols, *threads) : 1;
    for (int i = 1; i < readTogether; ++i)
        b.data[i] = matrix.data[i][cols];
    for (int i = readTogether; i < cols; ++i) {
        Row& row = matrix.data[i];
        const LineRead line = readMatrixLine(file, row);
        if (line.outcome == LineOutcome::READ_FAILED)
            return false;
        if (line == LineRead{LineOutcome::VALUES, colsInFile}) {
            b.data[i] = row[cols];
            continue;
        }
        if (line.outcome == LineOutcome::VALUES) {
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

// The usual run of a line, read straight from the bytes at hand.
bool readUsualValues(FileText& text, std::span<double> matrixLine, int& col)
{
    const char* const bytes = text.bytes.data();
    TextCursor cursor{bytes + text.pos, bytes + text.end};
    const bool lineEnded = readUsualValues(cursor, matrixLine, col);
    text.pos = static_cast<std::size_t>(cursor.pos - bytes);
    return lineEnded;
}

// readMatrixLine as if the file ended where a read failed.
LineRead readLineValues(FileText& file, std::span<double> matrixLine)
{
    int col = 0;
    while (!readUsualValues(file, matrixLine, col)) {
        double value = 0;
        if (!takeNumber(file, value))
            return {LineOutcome::NO_NUMBER};
        if (col == static_cast<int>(matrixLine.size()))
            return {LineOutcome::TOO_LONG};
        matrixLine[col++] = value;

        const int nextChar = takeChar(file);
        if (isLineEnd(nextChar) || (isTrailingBlank(nextChar) && onlyBlanksToLineEnd(file)))
            return {LineOutcome::VALUES, col};
    }
    return {LineOutcome::VALUES, col};
}

} // namespace

LineRead readMatrixLine(FileText& file, std::span<double> matrixLine)
{
    const LineRead answer = readLineValues(file, matrixLine);
    return file.readError != 0 ? LineRead{LineOutcome::READ_FAILED} : answer;
}

bool load(const char* filePath, Matrix& matrix, Vector& b, Vector& x, const Console& console)
{
    const FileHandle file(std::fopen(filePath, "r"), &std::fclose);
    if (!file) {
        reportError(console, "Failed to open file \"%s\"\n", filePath);
        return false;
    }
    FileText text{file.get()};
    return loadFrom(text, filePath, matrix, b, x, console);
}

bool loadFrom(FileText& text, const char* filePath, Matrix& matrix, Vector& b, Vector& x,
              const Console& console, Engine* threads)
{
    if (readSystem(text, matrix, b, x, console, threads))
        return true;
    if (text.readError != 0)
        reportError(console, "Failed to read file \"%s\": %s\n", filePath,
                    readFailureOf(text).c_str());
    // Rows after the failing line were never read; nothing half-filled is kept.
    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    return false;
}

} // namespace itersolve

#include "reading/system_file.h"

#include "platform/retried_io.h"
#include "reading/number_reader.h"
#include "reading/number_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

namespace itersolve {

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Up to `size` bytes of what the file has now: a pipe or a terminal gives what has arrived, so
// a system typed or sent line by line is read as it comes. 0 at the end; -1 on an error, with
// errno telling which. A read interrupted by a signal is tried again.
ssize_t readAvailable(std::FILE* file, char* into, std::size_t size)
{
    return readRetrying(fileno(file), into, size);
}

// Reads the next block of the file once every byte at hand is consumed (a number that goes on
// past them is read as the file gives it, so nothing is kept back). A full-sized block lands on
// a page boundary of the buffer: the kernel copies into the start of a page far faster than
// into its middle. False when the file has nothing more, because it ended or a read failed.
bool readMore(FileText& text)
{
    if (text.atEnd)
        return false;
    constexpr std::size_t PAGE = 4096;
    const std::size_t alignment = text.blockSize >= PAGE ? PAGE : 1;
    if (text.bytes.size() < text.blockSize + alignment - 1)
        text.bytes.resize(text.blockSize + alignment - 1);
    const auto address = reinterpret_cast<std::uintptr_t>(text.bytes.data());
    const std::size_t start = (alignment - address % alignment) % alignment;
    const ssize_t got = readAvailable(text.file, text.bytes.data() + start, text.blockSize);
    if (got < 0)
        text.readError = errno;
    text.pos = start;
    text.end = start + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
    text.atEnd = got <= 0;
    return got > 0;
}

int peekChar(FileText& text)
{
    if (text.pos == text.end && !readMore(text))
        return END_OF_TEXT;
    return static_cast<unsigned char>(text.bytes[text.pos]);
}

int takeChar(FileText& text)
{
    const int c = peekChar(text);
    text.pos += c != END_OF_TEXT;
    return c;
}

// A number that goes on beyond the bytes at hand, read one character at a time as the file
// gives them: only what decides its value is kept, however long it is.
bool takeLongNumber(FileText& text, double& value)
{
    NumberScan scan;
    while (true) {
        const char* const bytes = text.bytes.data();
        text.pos += takeDigitRun(scan, bytes + text.pos, bytes + text.end);
        const int c = peekChar(text);
        const ScanStep step = scanNumberChar(scan, c);
        if (step == ScanStep::REFUSED)
            return scannedValue(scan, value);
        text.pos += c != END_OF_TEXT;
        if (step == ScanStep::FAILED)
            return false;
    }
}

// Reading a number looks at no character after the one where it stops. A number that ends
// within the bytes at hand is read from them; one that reaches their end, while the file may
// go on, is read as the file gives it.
bool takeNumber(FileText& text, double& value)
{
    while (isSpace(peekChar(text)))
        ++text.pos;
    const char* const start = text.bytes.data() + text.pos;
    TextCursor number{start, text.bytes.data() + text.end};
    const bool read = readNumber(number, value);
    if (number.pos == number.end && !text.atEnd)
        return takeLongNumber(text, value);
    text.pos += static_cast<std::size_t>(number.pos - start);
    return read;
}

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

bool readSystem(FileText& file, Matrix& matrix, Vector& b, Vector& x, const Console& console)
{
    std::vector<double> firstLineBuffer(FIRST_LINE_CAPACITY);
    const int colsInFile = readMatrixLine(file, firstLineBuffer);
    if (colsInFile == LINE_READ_FAILED)
        return false;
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
    createMatrixRows(matrix, cols, colsInFile);
    std::copy_n(firstLineBuffer.begin(), colsInFile, matrix.data[0].begin());

    for (int i = 1; i < cols; ++i) {
        Row& row = matrix.data[i];
        const int colsInLine = readMatrixLine(file, row);
        if (colsInLine == LINE_READ_FAILED)
            return false;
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

// The usual run of a line, read straight from the bytes at hand: numbers in their common
// shape, each followed by one white space character and the next number, or by the line feed
// that ends the line. True when the line ended so. Otherwise it stops before the first number
// that comes in any other way (or would not fit), which the general steps then read, exactly
// as they would have read all of these.
bool readUsualValues(FileText& text, std::span<double> matrixLine, int& col)
{
    const char* const bytes = text.bytes.data();
    TextCursor cursor{bytes + text.pos, bytes + text.end};
    bool lineEnded = false;
    while (!lineEnded && col < static_cast<int>(matrixLine.size())) {
        const char* const start = cursor.pos;
        double value = 0;
        if (!readCommonNumber(cursor, value))
            break;
        const char* const next = cursor.pos + 1; // the number ends at white space within the text
        lineEnded = *cursor.pos == '\n';
        if (!lineEnded && (next == cursor.end || isSpace(*next))) {
            cursor.pos = start;
            break;
        }
        matrixLine[col++] = value;
        cursor.pos = next;
    }
    text.pos = static_cast<std::size_t>(cursor.pos - bytes);
    return lineEnded;
}

// readMatrixLine as if the file ended where a read failed.
int readLineValues(FileText& file, std::span<double> matrixLine)
{
    int col = 0;
    while (!readUsualValues(file, matrixLine, col)) {
        double value = 0;
        if (!takeNumber(file, value))
            return LINE_NO_NUMBER;
        if (col == static_cast<int>(matrixLine.size()))
            return LINE_TOO_LONG;
        matrixLine[col++] = value;

        const int nextChar = takeChar(file);
        if (isLineEnd(nextChar) || (isTrailingBlank(nextChar) && onlyBlanksToLineEnd(file)))
            return col;
    }
    return col;
}

} // namespace

int readMatrixLine(FileText& file, std::span<double> matrixLine)
{
    const int answer = readLineValues(file, matrixLine);
    return file.readError != 0 ? LINE_READ_FAILED : answer;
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
              const Console& console)
{
    if (readSystem(text, matrix, b, x, console))
        return true;
    if (text.readError != 0)
        reportError(console, "Failed to read file \"%s\": %s\n", filePath,
                    std::strerror(text.readError));
    // Rows after the failing line were never read; nothing half-filled is kept.
    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    return false;
}

} // namespace itersolve

#include "system_file.h"

#include "number_reader.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Reads the next block behind the unconsumed bytes, which move to the front first. False when
// the file has nothing more.
bool readBlock(FileText& text)
{
    if (text.atEnd)
        return false;
    const std::size_t kept = text.end - text.pos;
    std::copy(text.bytes.begin() + text.pos, text.bytes.begin() + text.end, text.bytes.begin());
    text.bytes.resize(kept + text.blockSize);
    const std::size_t got = std::fread(text.bytes.data() + kept, 1, text.blockSize, text.file);
    text.pos = 0;
    text.end = kept + got;
    text.atEnd = got == 0;
    return got != 0;
}

int peekChar(FileText& text)
{
    if (text.pos == text.end && !readBlock(text))
        return END_OF_TEXT;
    return static_cast<unsigned char>(text.bytes[text.pos]);
}

int takeChar(FileText& text)
{
    const int c = peekChar(text);
    text.pos += c != END_OF_TEXT;
    return c;
}

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every character that a number (sign, digits, point, exponent, hexadecimal prefix, inf, nan)
// can hold; scanning a number stops at the first other one.
bool canBelongToNumber(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-';
}

// Skips white space, then makes sure that the unconsumed bytes hold everything a number
// starting here could take: up to and including the first character that cannot belong to
// it, or up to the end of the file.
TextCursor numberAhead(FileText& text)
{
    while (isSpace(peekChar(text)))
        ++text.pos;
    std::size_t scanned = text.pos;
    while (true) {
        for (; scanned < text.end; ++scanned)
            if (!canBelongToNumber(static_cast<unsigned char>(text.bytes[scanned])))
                return {text.bytes.data() + text.pos, text.bytes.data() + scanned + 1};
        const std::size_t consumed = text.pos;
        if (!readBlock(text))
            return {text.bytes.data() + text.pos, text.bytes.data() + text.end};
        scanned -= consumed;
    }
}

bool takeNumber(FileText& text, double& value)
{
    TextCursor number{text.bytes.data() + text.pos, text.bytes.data() + text.end};
    bool read = readNumber(number, value);
    // Reading looks at no character after the one where it stops. Only when that one lies
    // beyond the bytes at hand, and the file goes on, is the number read again from enough of
    // the file.
    if (number.pos == number.end && !text.atEnd) {
        number = numberAhead(text);
        read = readNumber(number, value);
    }
    text.pos = static_cast<std::size_t>(number.pos - text.bytes.data());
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
        std::vector<double>& row = matrix.data[i];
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

int readMatrixLine(FileText& file, std::span<double> matrixLine)
{
    int col = 0;
    while (true) {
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
}

bool load(const char* filePath, Matrix& matrix, Vector& b, Vector& x, const Console& console)
{
    const FileHandle file(std::fopen(filePath, "r"), &std::fclose);
    if (!file) {
        reportError(console, "Failed to open file \"%s\"\n", filePath);
        return false;
    }
    FileText text{file.get()};
    if (readSystem(text, matrix, b, x, console))
        return true;
    // Rows after the failing line were never read; nothing half-filled is kept.
    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    return false;
}

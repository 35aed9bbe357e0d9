#include "front_end.h"

#include "linear_system.h"
#include "system_file.h"

#include <array>
#include <optional>
#include <string>

namespace {

// Reads a whole path line: up to FILE_PATH_CAPACITY bytes, leading blanks included; the rest
// of the line is thrown away. Nothing at the end of input, on an empty line or on a line that
// starts with a NUL.
std::optional<std::string> readPathLine(const Console& console)
{
    static_assert(FILE_PATH_CAPACITY == 4096, "the width of the conversion below");
    std::array<char, FILE_PATH_CAPACITY + 1> filePath{};
    std::fflush(console.out);
    if (std::fscanf(console.in, "%4096[^\n]", filePath.data()) != 1 || filePath[0] == '\0')
        return std::nullopt;
    flushStdin(console);
    return std::string(filePath.data());
}

void showSystem(const Matrix& matrix, const Vector& b, const Vector& x, std::FILE* out)
{
    std::fputs("Data successfully loaded\nMatrix A:\n", out);
    printMatrix(matrix, out);
    std::fputs("Vector b:\n", out);
    printVector(b, out);
    std::fputs("Vector x:\n", out);
    printVector(x, out);
}

// Loads the system, asking for another path after every failed attempt; false when the user
// gives up.
bool loadWithRetries(std::string filePath, Matrix& matrix, Vector& b, Vector& x,
                     const Console& console)
{
    while (!load(filePath.c_str(), matrix, b, x, console)) {
        reportError(console,
                    "Failed to load data from file.\nEnter new file path or leave empty to exit.\n");
        std::optional<std::string> typed = readPathLine(console);
        if (!typed)
            return false;
        filePath = std::move(*typed);
    }
    return true;
}

} // namespace

int runConsole(int argc, const char* const* argv, const Console& console)
{
    std::string filePath;
    if (argc >= 2) {
        filePath.assign(argv[1]);
        if (filePath.size() > FILE_PATH_CAPACITY)
            filePath.resize(FILE_PATH_CAPACITY);
    } else {
        std::fputs("Please enter the path of the file you'd like to open\n", console.out);
        std::optional<std::string> typed = readPathLine(console);
        if (!typed) {
            std::fflush(console.out);
            return 0; // nothing was started, so there is nothing to report
        }
        filePath = std::move(*typed);
    }

    Matrix matrix = createMatrix();
    Vector b = createVector();
    Vector x = createVector();
    const int returnCode = 0;

    if (loadWithRetries(std::move(filePath), matrix, b, x, console))
        showSystem(matrix, b, x, console.out);

    freeMatrix(matrix);
    freeVector(b);
    freeVector(x);
    std::fprintf(console.out, "\nReturning with code %i\n", returnCode);
    std::fflush(console.out);
    return returnCode;
}

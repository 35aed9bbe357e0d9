#include "linear_system.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The longest "%le, " text: "-1.234567e-308, ".
constexpr int MAX_VALUE_TEXT = 16;

char* writeDigits(char* out, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + count;
}

constexpr int MAX_SCALE = 22;

// 10^p for 0 <= p <= 22: all exact in a double.
constexpr auto POWERS_OF_TEN = [] {
    std::array<double, MAX_SCALE + 1> powers{};
    double power = 1;
    for (double& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The "%.6e" text of a finite, nonzero value whose decimal exponent lies in [-16, 28], written
// straight from its seven leading digits. The magnitude is scaled into [1e6, 1e7) with a single
// rounding, so the scaled value is off by less than 1.2e-9 and rounds to the same seven digits
// as the exact one unless it lies within 1e-8 of a half; then (exact ties among them) nothing
// is written and the caller takes to_chars.
char* writeScaled(char* out, double value)
{
    const double magnitude = std::fabs(value);
    const int binaryExponent =
        static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = (binaryExponent * 78913) >> 18; // floor(log10(2) * binaryExponent)
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int p = 6 - exponent;
        if (p < -MAX_SCALE || p > MAX_SCALE)
            return nullptr;
        const double scaled = p >= 0 ? magnitude * POWERS_OF_TEN[p] : magnitude / POWERS_OF_TEN[-p];
        if (scaled < 1e6 || scaled >= 1e7) {
            exponent += scaled < 1e6 ? -1 : 1;
            continue;
        }
        auto digits = static_cast<unsigned>(scaled);
        const double fraction = scaled - digits; // exact: scaled is below 2^24
        if (std::fabs(fraction - 0.5) < 1e-8)
            return nullptr;
        if (fraction > 0.5 && ++digits == 10'000'000) {
            digits = 1'000'000;
            ++exponent;
        }
        if (value < 0)
            *out++ = '-';
        *out++ = static_cast<char>('0' + digits / 1'000'000);
        *out++ = '.';
        out = writeDigits(out, digits % 1'000'000, 6);
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        return writeDigits(out, static_cast<unsigned>(std::abs(exponent)), 2);
    }
    return nullptr;
}

// One value as printf's "%le" writes it: rounded to nearest with ties to even from its exact
// decimal value, and inf, -inf, nan or -nan.
char* writeValue(char* out, char* end, double value)
{
    if (std::isfinite(value) && value != 0)
        if (char* written = writeScaled(out, value))
            return written;
    return std::to_chars(out, end, value, std::chars_format::scientific, 6).ptr;
}

void printValues(const double* values, int count, std::FILE* out)
{
    std::string line(static_cast<std::size_t>(count) * MAX_VALUE_TEXT + 1, '\0');
    char* next = line.data();
    char* const end = line.data() + line.size();
    for (int i = 0; i < count; ++i) {
        next = writeValue(next, end, values[i]);
        *next++ = ',';
        *next++ = ' ';
    }
    *next++ = '\n';
    std::fwrite(line.data(), 1, static_cast<std::size_t>(next - line.data()), out);
}

} // namespace

Matrix createMatrix() { return Matrix{}; }

void createMatrixRows(Matrix& matrix, int rows, int width)
{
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

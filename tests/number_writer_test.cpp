// The printer's fast path against printf where a printer is hardest to get right: the doubles
// nearest to every rounding midpoint d.dddddd5 × 10^k of the seventh digit in the range the
// path handles, and their neighbours. Random values almost never come that close.
#include "records/number_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace itersolve;

namespace {

constexpr int LOWEST_EXPONENT = -16;
constexpr int HIGHEST_EXPONENT = 28;

// The double nearest to (10 × digits + 5) × 10^(exponent - 7), which is d.dddddd5 × 10^exponent:
// one correctly rounded operation, since both factors are exact where 10's power is at most
// 10^22, and otherwise a decimal text for the C library to convert.
double nearestToMidpoint(unsigned digits, int exponent)
{
    static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double midpoint = 10.0 * digits + 5;
    const int power = exponent - 7;
    if (power >= 0 && power <= 22)
        return midpoint * POWERS[power];
    if (power < 0 && power >= -22)
        return midpoint / POWERS[-power];
    char text[40];
    std::snprintf(text, sizeof text, "%ue%d", 10 * digits + 5, power);
    return std::strtod(text, nullptr);
}

struct Mismatch {
    double value;
    std::string fast;
    std::string expected;
};

// Every midpoint with the given decimal exponent; answers the values the fast path wrote
// otherwise than printf, and counts those it wrote at all.
std::vector<Mismatch> mismatchesAt(int exponent, long& written)
{
    std::vector<Mismatch> mismatches;
    char fast[MAX_NUMBER_TEXT + 1];
    char expected[32];
    for (unsigned digits = 1'000'000; digits <= 9'999'999; ++digits) {
        const double midpoint = nearestToMidpoint(digits, exponent);
        for (const double value :
             {std::nextafter(midpoint, 0.0), midpoint, std::nextafter(midpoint, HUGE_VAL)}) {
            const std::optional<char*> end = detail::writeCommonNumber(fast, value);
            if (!end)
                continue;
            ++written;
            std::snprintf(expected, sizeof expected, "%le", value);
            if (std::string(fast, *end) != expected && mismatches.size() < 5)
                mismatches.push_back({value, std::string(fast, *end), expected});
        }
    }
    return mismatches;
}

// Runs check(i) for every i in [0, count) on every processor; answers the mismatches found.
template <typename Check> std::vector<Mismatch> inParallel(int count, Check check)
{
    std::atomic<int> next{0};
    std::mutex found;
    std::vector<Mismatch> mismatches;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            std::vector<Mismatch> here = check(i);
            const std::lock_guard<std::mutex> lock(found);
            mismatches.insert(mismatches.end(), here.begin(), here.end());
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& thread : threads)
        thread = std::thread(work);
    for (std::thread& thread : threads)
        thread.join();
    return mismatches;
}

void reportMismatches(const std::vector<Mismatch>& mismatches)
{
    for (const Mismatch& mismatch : mismatches) {
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", mismatch.value);
        ADD_FAILURE() << value << ": wrote " << mismatch.fast << ", printf " << mismatch.expected;
    }
}

TEST(PrinterMidpoints, EveryMidpointOfTheFastPathIsLeftToTheExactPathOrWrittenAsPrintfDoes)
{
    std::atomic<long> written{0};
    reportMismatches(inParallel(HIGHEST_EXPONENT - LOWEST_EXPONENT + 1, [&](int i) {
        long writtenHere = 0;
        std::vector<Mismatch> mismatches = mismatchesAt(LOWEST_EXPONENT + i, writtenHere);
        written += writtenHere;
        return mismatches;
    }));
    RecordProperty("written", std::to_string(written.load()));
}

// The digits are taken two at a time from a fixed-point fraction: every seven-digit mantissa,
// as the integers 1000000 to 9999999, which are exact and need no rounding.
TEST(PrinterMidpoints, EverySevenDigitMantissaIsWrittenAsPrintfDoes)
{
    constexpr int CHUNK = 100'000;
    reportMismatches(inParallel(9'000'000 / CHUNK, [](int chunk) {
        std::vector<Mismatch> mismatches;
        char fast[MAX_NUMBER_TEXT + 1];
        char expected[32];
        for (int digits = 1'000'000 + chunk * CHUNK; digits < 1'000'000 + (chunk + 1) * CHUNK;
             ++digits) {
            const auto value = static_cast<double>(digits);
            char* const end = writeNumber(fast, value);
            std::snprintf(expected, sizeof expected, "%le", value);
            if (std::string(fast, end) != expected && mismatches.size() < 5)
                mismatches.push_back({value, std::string(fast, end), expected});
        }
        return mismatches;
    }));
}

// The edges of the range: the path refuses what lies outside it, and writes what lies inside
// as printf does.
TEST(PrinterMidpoints, TheRangesEdgesAreWrittenAsPrintfDoesOrRefused)
{
    char fast[MAX_NUMBER_TEXT + 1];
    char expected[32];
    for (const char* text : {"1e-17", "9.99999e-17", "1e-16", "1.0000001e-16", "9.9999999e28",
                             "1e29", "9.999999e28", "1e28", "2.5e-17", "5e28"})
        for (const double value : {std::strtod(text, nullptr), -std::strtod(text, nullptr)}) {
            const std::optional<char*> end = detail::writeCommonNumber(fast, value);
            std::snprintf(expected, sizeof expected, "%le", value);
            if (end) {
                EXPECT_EQ(std::string(fast, *end), expected) << text;
            }
            char* const full = writeNumber(fast, value);
            EXPECT_EQ(std::string(fast, full), expected) << text;
        }
}

} // namespace

// Sparse systems on a team of threads through the real binary: --threads=1 and several threads
// answer the same, byte for byte (the output, the diagnostics, the status, the reports), and
// the iterates are those a plain loop works out.
#include "support/run_binary.h"
#include "support/streams.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

// The 2-D model problem on an m x m grid as a Matrix Market file, row by row. At m = 110 it
// has 60,060 stored entries, past the size from which a team takes a sparse system, and its
// 12,100 rows make three blocks of 4,096 and a part of one.
constexpr int GRID = 110;

std::string modelMarket(int m)
{
    const int n = m * m;
    std::ostringstream text;
    text << "%%MatrixMarket matrix coordinate real general\n"
         << n << " " << n << " " << n + 4 * m * (m - 1) << "\n";
    for (int k = 0; k < n; ++k) {
        const auto entry = [&](int j, int value) {
            text << k + 1 << " " << j + 1 << " " << value << "\n";
        };
        if (k >= m)
            entry(k - m, -1);
        if (k % m > 0)
            entry(k - 1, -1);
        entry(k, 4);
        if (k % m < m - 1)
            entry(k + 1, -1);
        if (k + m < n)
            entry(k + m, -1);
    }
    return text.str();
}

// A guess of n values, special ones among them in different blocks: nans of both signs, an
// infinity and -0.
std::string specialGuess(int n)
{
    std::ostringstream text;
    text << "%%MatrixMarket matrix array real general\n" << n << " 1\n";
    for (int k = 0; k < n; ++k) {
        const char* value = "0.5";
        if (k == 5000)
            value = "-nan";
        else if (k == 9000)
            value = "nan";
        else if (k == 4096)
            value = "-inf";
        else if (k % 7 == 0)
            value = "-0";
        text << value << "\n";
    }
    return text.str();
}

struct ThreadsCase {
    const char* name;
    std::vector<std::string> options;
    const char* report; // the report's suffix, or none
    bool specialGuess;
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class ThreadsAnswerTheSame : public testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadsAnswerTheSame, AsOneThread)
{
    const ThreadsCase& c = GetParam();
    const TempFile matrix(modelMarket(GRID), ".mtx");
    const TempFile guess(specialGuess(GRID * GRID), ".mtx");
    const auto runWith = [&](const std::string& threads, std::string& report) {
        const TempFile reportFile("", c.report != nullptr ? c.report : ".json");
        std::vector<std::string> arguments = c.options;
        if (!threads.empty())
            arguments.push_back(threads);
        if (c.report != nullptr)
            arguments.push_back("--report=" + reportFile.path());
        if (c.specialGuess)
            arguments.push_back("--guess=" + guess.path());
        arguments.push_back(matrix.path());
        const RunResult run = runItersolve(arguments, "");
        report = c.report != nullptr ? contentsOf(reportFile.path()) : "";
        return run;
    };
    std::string aloneReport;
    const RunResult alone = runWith("--threads=1", aloneReport);
    EXPECT_NE(alone.status, 2) << alone.err;
    for (const std::string threads : {"--threads=2", "--threads=5", ""}) {
        std::string report;
        const RunResult shared = runWith(threads, report);
        EXPECT_EQ(shared.out, alone.out) << threads;
        EXPECT_EQ(shared.err, alone.err) << threads;
        EXPECT_EQ(shared.status, alone.status) << threads;
        EXPECT_EQ(report, aloneReport) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ThreadsAnswerTheSame,
    testing::Values(ThreadsCase{"JacobiToItsPrecision",
                                {"--method=jacobi", "--precision=1e-3", "--max-sweeps=2000",
                                 "--quiet", "--digits=17"},
                                nullptr,
                                false},
                    ThreadsCase{"JacobiUntilTheResidualWithAReport",
                                {"--method=jacobi", "--precision=1e-2", "--until=residual",
                                 "--max-sweeps=40", "--quiet", "--keep-iterates=every=10"},
                                ".csv",
                                false},
                    ThreadsCase{"WeightedJacobiToItsNormWithAReport",
                                {"--method=weighted-jacobi", "--weight=0.8", "--rtol=1e-4",
                                 "--dtol=10", "--max-sweeps=60", "--quiet", "--keep-iterates=none"},
                                ".json",
                                false},
                    ThreadsCase{"ConjugateGradientsToItsNorm",
                                {"--method=cg", "--precondition=weighted-jacobi", "--weight=0.9",
                                 "--rtol=1e-12", "--quiet", "--digits=17"},
                                nullptr,
                                false},
                    ThreadsCase{"ChebyshevOverJacobi",
                                {"--method=chebyshev", "--over=jacobi", "--rtol=1e-8",
                                 "--max-sweeps=400", "--quiet", "--digits=17"},
                                nullptr,
                                false},
                    ThreadsCase{"JacobiFromNansInfinitiesAndNegativeZeros",
                                {"--method=jacobi", "--precision=1e-6", "--max-sweeps=3", "--quiet",
                                 "--keep-iterates=none"},
                                ".json",
                                true},
                    ThreadsCase{"WeightedJacobiFromNansUntilTheResidual",
                                {"--method=weighted-jacobi", "--weight=0.6", "--precision=1e-6",
                                 "--until=residual", "--max-sweeps=3", "--quiet",
                                 "--keep-iterates=none"},
                                ".csv",
                                true}),
    [](const testing::TestParamInfo<ThreadsCase>& info) { return std::string(info.param.name); });

// Jacobi's first sweeps on the model problem with b = A (1, ..., 1) from zero: every value a
// sum of quarters' powers, exact in doubles, so that a plain loop over the grid gives them to
// the bit, whatever order the program's threads took the rows in.
TEST(ThreadsAnswer, JacobisSweepsAsAPlainLoopWorksThemOut)
{
    constexpr int SWEEPS = 6;
    const int n = GRID * GRID;
    std::vector<double> x(n, 0.0);
    std::vector<double> b(n);
    const auto neighbours = [&](int k, const auto& visit) {
        if (k >= GRID)
            visit(k - GRID);
        if (k % GRID > 0)
            visit(k - 1);
        if (k % GRID < GRID - 1)
            visit(k + 1);
        if (k + GRID < n)
            visit(k + GRID);
    };
    for (int k = 0; k < n; ++k) {
        b[k] = 4;
        neighbours(k, [&](int) { b[k] -= 1; });
    }
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        std::vector<double> next(n);
        for (int k = 0; k < n; ++k) {
            double value = b[k];
            neighbours(k, [&](int j) { value += x[j]; });
            next[k] = value / 4;
        }
        x = next;
    }
    const TempFile matrix(modelMarket(GRID), ".mtx");
    const TempFile report("", ".csv");
    const RunResult run = runItersolve({"--threads=4", "--method=jacobi", "--precision=0",
                                        "--max-sweeps=" + std::to_string(SWEEPS), "--quiet",
                                        "--report=" + report.path(), matrix.path()},
                                       "");
    EXPECT_EQ(run.status, 100);
    std::istringstream rows(contentsOf(report.path()));
    std::string line;
    std::string last;
    while (std::getline(rows, line))
        if (line.starts_with(std::to_string(SWEEPS) + ","))
            last = line;
    std::vector<std::string> fields;
    std::istringstream values(last);
    for (std::string field; std::getline(values, field, ',');)
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 5u + n) << last.substr(0, 80);
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(std::strtod(fields[5 + k].c_str(), nullptr), x[k]) << "row " << k;
}

} // namespace

// --method=direct through the real binary: the answers of small systems, dense and Matrix Market,
// against their solutions worked out apart in exact rationals (or A·1 = b, all ones), the
// singular and the refused cases, and the options a one-step solve takes and refuses. The
// factorisation's arithmetic is the library's, which promises no bits: the answers are held to
// within a few roundings of the solution, and their 7-digit texts to the solution's own, none of
// these lying near a midpoint of its 7th digit.
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

// Within this many units of the solution's largest magnitude: a few roundings in each of the
// factorisation's steps on these small, well-conditioned systems.
constexpr double ANSWER_TOLERANCE = 1e-13;
// A residual norm no larger than this is a few roundings of b, whose entries are at most 7 here.
constexpr double RESIDUAL_TOLERANCE = 1e-13;

const std::string HINT = "Try 'itersolve --help' for more information.\n";
const std::string KNOWN = "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution "
                          "is known: all ones\n";
const std::string CHOLESKY = "by a Cholesky factorisation (L\u00b7D\u00b7L\u1d40)";
const std::string LU = "by an LU factorisation with partial pivoting";

std::vector<double> numbersOf(const std::string& line)
{
    std::vector<double> numbers;
    const char* at = line.c_str();
    char* end = nullptr;
    for (double value = std::strtod(at, &end); end != at; value = std::strtod(at, &end)) {
        numbers.push_back(value);
        at = end + 1; // past the comma
    }
    return numbers;
}

// The result's line as the program writes it: "%e, " for each value.
std::string printed(const std::vector<double>& values)
{
    std::string line;
    char text[32];
    for (const double value : values) {
        std::snprintf(text, sizeof text, "%e, ", value);
        line += text;
    }
    return line + "\n";
}

std::vector<double> ones(int n) { return std::vector<double>(static_cast<std::size_t>(n), 1.0); }

// The 2-D model problem on an m × m grid, as a Matrix Market file; with `drift`, the first-order
// upwind convection-diffusion operator of a flow to the right, unsymmetric.
std::string modelProblem(int m, double drift)
{
    std::string text = "%%MatrixMarket matrix coordinate real general\n";
    std::string entries;
    int count = 0;
    const auto entry = [&](int row, int column, double value) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %d %.17g\n", row + 1, column + 1, value);
        entries += line;
        ++count;
    };
    for (int k = 0; k < m * m; ++k) {
        entry(k, k, 4 + drift);
        if (k % m > 0)
            entry(k, k - 1, -1 - drift);
        if (k % m < m - 1)
            entry(k, k + 1, -1);
        if (k >= m)
            entry(k, k - m, -1);
        if (k < m * m - m)
            entry(k, k + m, -1);
    }
    return text + std::to_string(m * m) + " " + std::to_string(m * m) + " " +
           std::to_string(count) + "\n" + entries;
}

struct Solvable {
    std::string name;
    std::string text; // the system file
    std::vector<double> solution;
    std::string how;
    bool known = false; // a Matrix Market file without --rhs: the solution is all ones
};

std::vector<Solvable> solvable()
{
    return {
        {"symmetric positive definite", "4 1 1\n1 3 2\n", {1.0 / 11, 7.0 / 11}, CHOLESKY},
        {"with an initial guess, which changes nothing",
         "4 1 1 5\n1 3 2 -5\n",
         {1.0 / 11, 7.0 / 11},
         CHOLESKY},
        {"unsymmetric", "2 1 0 1\n0 3 1 2\n1 0 4 3\n", {7.0 / 25, 11.0 / 25, 17.0 / 25}, LU},
        {"a zero diagonal, which only pivoting passes",
         "0 1 0 2\n1 0 2 7\n0 2 1 7\n",
         {1, 2, 3},
         LU},
        {"symmetric, indefinite: D has a negative pivot", "1 2 3\n2 1 3\n", {1, 1}, LU},
        {"a 1 x 1 system of a tiny entry", "1e-300 3e-300\n", {3}, CHOLESKY},
        {"the 25 x 25 model problem", contentsOf(examplePath("model_25x25.mtx")), ones(625),
         CHOLESKY, true},
        {"convection-diffusion on a 12 x 12 grid", modelProblem(12, 0.5), ones(144), LU, true},
    };
}

TEST(DirectSolve, AnswersEachSystemWithinRoundingOfItsSolution)
{
    for (const Solvable& system : solvable()) {
        const TempFile file(system.text);
        const std::string prefix = system.known ? KNOWN : "";
        const RunResult run =
            runItersolve({"--method=direct", "--quiet", "--digits=17", file.path()}, "");
        const std::vector<double> answer = numbersOf(run.out);
        ASSERT_EQ(answer.size(), system.solution.size()) << system.name << ": " << run.out;
        double largest = 0;
        for (const double value : system.solution)
            largest = std::max(largest, std::fabs(value));
        for (std::size_t k = 0; k < answer.size(); ++k)
            EXPECT_NEAR(answer[k], system.solution[k], ANSWER_TOLERANCE * largest)
                << system.name << ", value " << k + 1;
        const std::string told =
            prefix + "Solved " + system.how + ": residual norm ||b - A x||_2 = ";
        ASSERT_EQ(run.err.substr(0, told.size()), told) << system.name;
        EXPECT_LE(std::strtod(run.err.c_str() + told.size(), nullptr), RESIDUAL_TOLERANCE)
            << system.name << ": " << run.err;
        EXPECT_EQ(run.status, 0) << system.name;
        const RunResult shown = runItersolve({"--method=direct", "--quiet", file.path()}, "");
        EXPECT_EQ(shown.out, printed(system.solution)) << system.name;
    }
}

// No precision is asked for: the one iterate, the answer, is written as every method's are.
TEST(DirectSolve, TheDialogueShowsTheOneIterateAndTheResult)
{
    const RunResult run = runItersolve({"--method=direct", PLAIN_2X2}, "");
    const std::string answer = "9.090909e-02, 6.363636e-01, \n";
    EXPECT_EQ(run.out, "Data successfully loaded\nMatrix A:\n4.000000e+00, 1.000000e+00, \n"
                       "1.000000e+00, 3.000000e+00, \nVector b:\n1.000000e+00, 2.000000e+00, \n"
                       "Vector x:\n0.000000e+00, 0.000000e+00, \n" +
                           answer + "Result:\n" + answer + CLOSING_0);
    EXPECT_EQ(run.status, 0);
    // A precision given is taken, and changes nothing.
    const RunResult given = runItersolve({"--method=direct", "--precision=1e-2", PLAIN_2X2}, "");
    EXPECT_EQ(given.out, run.out);
    EXPECT_EQ(given.err, run.err);
}

TEST(DirectSolve, TheReportHoldsTheAnswerAndItsResidualNorm)
{
    const TempFile report("", ".json");
    const RunResult run =
        runItersolve({"--method=direct", "--quiet", "--report", report.path(), PLAIN_2X2}, "");
    ASSERT_EQ(run.status, 0);
    const std::string text = contentsOf(report.path());
    EXPECT_NE(text.find("\n  \"precision\": null,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"reason\": \"solved\",\n  \"exit_status\": 0,\n  \"sweeps\": 1,\n"),
              std::string::npos)
        << text;
    const std::size_t norm = text.find("\n  \"residual_norm\": ");
    ASSERT_NE(norm, std::string::npos) << text;
    EXPECT_LE(std::strtod(text.c_str() + norm + 20, nullptr), RESIDUAL_TOLERANCE) << text;
}

TEST(DirectSolve, ASingularMatrixIsABreakdownWithItsReason)
{
    const std::string failed = "Failed to run the algorithm!\nThe method direct broke down: ";
    const struct {
        std::string text;
        std::string reason;
    } singular[] = {
        {"1 2 1\n2 4 2\n", "the matrix is singular (a column has no pivot)"},
        {"%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 1\n2 1 1\n",
         "the matrix is singular (a column has no pivot)"},
        // 1 + 2^-52 less 1 is the pivot: 2^-52, within 2 roundings of the largest entry.
        {"1 1 1\n1 1.0000000000000002 2\n",
         "the matrix is numerically singular (its smallest pivot, 2.22045e-16, is within "
         "rounding of zero, 4.44089e-16)"},
        {"1 inf 1\n0 1 2\n", "row 1 has an entry not finite"},
    };
    for (const auto& [text, reason] : singular) {
        const TempFile file(text);
        const RunResult run = runItersolve({"--method=direct", "--quiet", file.path()}, "");
        const std::string known = text.starts_with("%%") ? KNOWN : "";
        EXPECT_EQ(run.out, "") << text;
        EXPECT_EQ(run.err, known + failed + reason + "\n") << text;
        EXPECT_EQ(run.status, 100) << text;
    }
}

// A breakdown before the one step leaves a record of the guess alone, which the picture and the
// report still show.
TEST(DirectSolve, ABreakdownIsDrawnAndReportedAsARunOfNoSweep)
{
    const TempFile file("1 2 1\n2 4 2\n");
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run = runItersolve({"--method=direct", "--quiet", "--report", report.path(),
                                        "--plot", picture.path(), file.path()},
                                       "");
    EXPECT_EQ(run.status, 100);
    const std::string text = contentsOf(report.path());
    EXPECT_NE(text.find("\n  \"reason\": \"breakdown\",\n  \"exit_status\": 100,\n  "
                        "\"sweeps\": 0,\n  \"result\": null,\n"),
              std::string::npos)
        << text;
    EXPECT_NE(contentsOf(picture.path())
                  .find(">direct solve, 2 equations: the method broke down after 0 sweeps<"),
              std::string::npos);
}

// The factor of the 60 x 60 model problem takes about 2 MiB: refused at once under 1 MiB, which
// the system itself fits in, with nothing written but the diagnostic.
TEST(DirectSolve, AFactorPastTheMemoryBudgetIsRefusedBeforeItStarts)
{
    const TempFile file(modelProblem(60, 0));
    const RunResult run =
        runItersolve({"--method=direct", "--quiet", "--max-memory=1M", file.path()}, "");
    const std::string start = KNOWN + "The factorisation of --method=direct could take ";
    const std::string end = ", more than the budget of 1.0 MiB (--max-memory)\n";
    ASSERT_GT(run.err.size(), start.size() + end.size()) << run.err;
    EXPECT_EQ(run.err.substr(0, start.size()), start);
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
    EXPECT_GT(std::strtod(run.err.c_str() + start.size(), nullptr), 1.0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
    const RunResult roomy =
        runItersolve({"--method=direct", "--quiet", "--max-memory=8M", file.path()}, "");
    EXPECT_EQ(roomy.out, printed(ones(3600)));
    EXPECT_EQ(roomy.status, 0);
}

TEST(DirectSolve, TheOptionsThatStopAnIterationAreRefused)
{
    for (const std::string option :
         {"--until=residual", "--rtol=1e-6", "--atol=1e-9", "--dtol=10", "--max-sweeps=5"}) {
        const RunResult run = runItersolve({"--method=direct", option, PLAIN_2X2}, "");
        const std::string name = option.substr(0, option.find('='));
        EXPECT_EQ(run.err, "itersolve: " + name +
                               " stops an iteration, and direct solves in one step: leave it "
                               "out\n" +
                               HINT);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 2);
    }
}

} // namespace

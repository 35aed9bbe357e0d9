// The answers given on the command line instead of at the prompts, the digits of the output and
// the report, run through the real binary.
#include "operators/sweep_terms.h"
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "solver/iterative_solver.h"
#include "support/case_names.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

// `text` without the first occurrence of `part`, which it must hold.
std::string without(std::string text, const std::string& part)
{
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos)
        text.erase(at, part.size());
    return text;
}

struct AnsweredCase {
    const char* name;
    std::string example;
    std::string method;    // as typed at the menu
    std::string precision; // as typed at the prompt
};

class AnsweredOnTheCommandLine : public testing::TestWithParam<AnsweredCase> {};

// The same run as the dialogue's with both answers, less the prompts, whichever way the options
// are written and whatever standard input holds, closed included.
TEST_P(AnsweredOnTheCommandLine, LeavesOutExactlyThePrompts)
{
    const AnsweredCase& c = GetParam();
    const std::string file = examplePath(c.example);
    const RunResult dialogue = runItersolve({file}, c.method + "\n" + c.precision + "\n");
    const std::string expected = without(without(dialogue.out, MENU), PRECISION_PROMPT);
    const std::vector<std::vector<std::string>> forms = {
        {"--method=" + c.method, "--precision=" + c.precision, file},
        {file, "--precision", c.precision, "--method", c.method}};
    for (const auto& arguments : forms)
        for (const std::string& input : {std::string(), std::string("1\n1e-9\n")}) {
            const RunResult answered = runItersolve(arguments, input);
            EXPECT_EQ(answered.out, expected);
            EXPECT_EQ(answered.err, dialogue.err);
            EXPECT_EQ(answered.status, dialogue.status);
        }
    RunSetting closed;
    closed.inputClosed = true;
    const RunResult answered = runItersolveWith(closed, forms[0], "");
    EXPECT_EQ(answered.out, expected);
    EXPECT_EQ(answered.err, dialogue.err);
    EXPECT_EQ(answered.status, dialogue.status);
}

INSTANTIATE_TEST_SUITE_P(
    Options, AnsweredOnTheCommandLine,
    testing::Values(AnsweredCase{"GaussSeidel", "plain_2x2.txt", "1", "0.001"},
                    AnsweredCase{"JacobiWithAGuess", "initial_guess_2x2.txt", "0", "1e-6"},
                    AnsweredCase{"ThreeEquations", "three_equations.txt", "1", "1e-12"},
                    AnsweredCase{"BeyondTheLimit", "beyond_iteration_limit.txt", "0", "1e-6"},
                    AnsweredCase{"Diverging", "gauss_seidel_only.txt", "0", "1e-6"},
                    AnsweredCase{"PrecisionZero", "plain_2x2.txt", "1", "0"}),
    case_names::byName);

TEST(Options, MethodAloneLeavesOutTheMenuOnly)
{
    const RunResult dialogue = runItersolve({PLAIN_2X2}, "1\n0.001\n");
    const RunResult answered = runItersolve({"--method=gauss-seidel", PLAIN_2X2}, "0.001\n");
    EXPECT_EQ(answered.out, without(dialogue.out, MENU));
    EXPECT_EQ(answered.status, 0);
}

TEST(Options, PrecisionAloneLeavesOutItsPromptOnly)
{
    const RunResult dialogue = runItersolve({PLAIN_2X2}, "\n0.001\n");
    const RunResult answered = runItersolve({"--precision=0.001", PLAIN_2X2}, "\n");
    EXPECT_EQ(answered.out, without(dialogue.out, PRECISION_PROMPT));
    EXPECT_EQ(answered.status, 0);
}

// Refused before anything is read or written: the message, the hint at --help, status 2.
TEST(Options, AWrongAnswerIsAUsageErrorBeforeAnythingIsRead)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--method=SOR", PLAIN_2X2},
         "the method must be one of jacobi (0), gauss-seidel (1), sor, weighted-jacobi, ssor, cg, "
         "chebyshev, direct, amg, bicgstab, auto: "
         "'SOR'"},
        {{"--method=sor", PLAIN_2X2}, "the method sor needs its factor: --omega=W, 0 < W < 2"},
        {{"--method=sor", "--omega=3", PLAIN_2X2},
         "the factor must be a number between 0 and 2, both excluded: '3'"},
        {{"--method=1", "--omega=1", PLAIN_2X2},
         "--omega goes with --method=sor or --method=ssor only"},
        {{"--precision=-1", PLAIN_2X2}, "the precision must be a number of at least 0: '-1'"},
        {{"--digits=18", PLAIN_2X2}, "the digits must be a whole number from 1 to 17: '18'"},
        {{"--report=run.txt", PLAIN_2X2}, "the report's name must end in .json or .csv: 'run.txt'"},
        {{"--keep-iterates=some", "--report=r.json", PLAIN_2X2},
         "the iterates kept must be all, none or every=K, K a whole number from 1 to 10000000: "
         "'some'"},
        {{"--keep-iterates=every=0", "--plot=p.svg", PLAIN_2X2},
         "the iterates kept must be all, none or every=K, K a whole number from 1 to 10000000: "
         "'every=0'"},
        {{"--keep-iterates=every=", "--plot=p.svg", PLAIN_2X2},
         "the iterates kept must be all, none or every=K, K a whole number from 1 to 10000000: "
         "'every='"},
        {{"--keep-iterates=none", PLAIN_2X2},
         "--keep-iterates says what a picture or a report keeps: give --plot or --report as "
         "well"},
        {{"--progress", "--no-progress", PLAIN_2X2},
         "--progress and --no-progress contradict each other"},
        {{"--threads=0", PLAIN_2X2}, "the threads must be a whole number from 1 to 256: '0'"},
        {{"--threads=257", PLAIN_2X2}, "the threads must be a whole number from 1 to 256: '257'"},
        {{"--threads=+4", PLAIN_2X2}, "the threads must be a whole number from 1 to 256: '+4'"},
    };
    for (const auto& [arguments, problem] : cases)
        EXPECT_EQ(runItersolve(arguments, "1\n0.001\n").err,
                  "itersolve: " + problem + "\nTry 'itersolve --help' for more information.\n");
    const RunResult run = runItersolve({"--method", "x", PLAIN_2X2}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
}

// Every number on standard output with the digits asked for, as printf's "%.{N-1}e" writes
// them, on the values where a printer is hardest: nans and infinities of both signs, zeros of
// both signs, subnormals, the largest double and ties at every width.
TEST(Options, DigitsWriteWhatPrintfWrites)
{
    const std::vector<std::string> texts = {"nan",
                                            "-nan",
                                            "inf",
                                            "-inf",
                                            "0",
                                            "-0",
                                            "4.9e-324",
                                            "-2.2250738585072009e-308",
                                            "1.7976931348623157e308",
                                            "0.125",
                                            "2.5",
                                            "9.5",
                                            "0.3",
                                            "99999999999999999"};
    const std::size_t n = texts.size();
    std::string file; // every value in every row: row k starts at the k-th
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t j = 0; j <= n; ++j)
            file += texts[(k + j) % n] + " ";
        file.back() = '\n';
    }
    const TempFile system(file);
    for (const int digits : {1, 2, 6, 7, 8, 16, 17}) {
        const auto printed = [digits](const std::string& text) {
            char out[64];
            std::snprintf(out, sizeof out, "%.*e, ", digits - 1,
                          std::strtod(text.c_str(), nullptr));
            return std::string(out);
        };
        std::string expected = "Data successfully loaded\nMatrix A:\n";
        std::string b;
        std::string x;
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t j = 0; j < n; ++j)
                expected += printed(texts[(k + j) % n]);
            expected += "\n";
            b += printed(texts[(k + n) % n]);
            x += printed("0");
        }
        expected += "Vector b:\n" + b + "\nVector x:\n" + x + "\n";
        const RunResult run = runItersolve(
            {"--digits=" + std::to_string(digits), "--method=0", "--precision=1", system.path()},
            "");
        EXPECT_EQ(run.out.substr(0, expected.size()), expected) << digits;
    }
}

// A whole run by over-relaxation on the 2×2 example, its iterates worked out here by the
// formula: each row's Gauss-Seidel value, then (1 - omega) prev + omega value.
TEST(Options, OverRelaxationTranscript)
{
    const double omega = 1.1;
    double x0 = 0;
    double x1 = 0;
    std::string iterates;
    for (int sweep = 0; sweep < 100; ++sweep) {
        const double new0 = (1 - omega) * x0 + omega * ((1 - 1 * x1) / 4);
        const double new1 = (1 - omega) * x1 + omega * ((2 - 1 * new0) / 3);
        char line[64];
        std::snprintf(line, sizeof line, "%le, %le, \n", new0, new1);
        iterates += line;
        const double change = std::fmax(std::fabs(new0 - x0), std::fabs(new1 - x1));
        x0 = new0;
        x1 = new1;
        if (!(change > 1e-3))
            break;
    }
    const std::string last = iterates.substr(iterates.rfind(", \n", iterates.size() - 4) + 3);
    const RunResult run =
        runItersolve({"--method=sor", "--omega=1.1", "--precision=1e-3", PLAIN_2X2}, "");
    EXPECT_EQ(run.out, SHOWN_2X2 + iterates + "Result:\n" + last + CLOSING_0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

} // namespace

namespace {

// Jacobi on the 2×2 example to 1e-3: seven iterates, the last the result.
const std::string JACOBI_2X2_LAST = "9.100116e-02, 6.363812e-01, \n";
const std::vector<std::string> JACOBI_2X2 = {"--method=jacobi", "--precision=1e-3", PLAIN_2X2};

std::vector<std::string> with(std::vector<std::string> arguments, const std::string& option)
{
    arguments.insert(arguments.begin(), option);
    return arguments;
}

// The limit counts sweeps: met at the seventh, a limit of seven gives the result and one of six
// none, in the diagnostic's own words; the usual limit is 100.
TEST(StopOptions, TheSweepLimitIsReachedExactly)
{
    const RunResult seven = runItersolve(with(JACOBI_2X2, "--max-sweeps=7"), "");
    EXPECT_EQ(seven.out, runItersolve(JACOBI_2X2, "").out);
    EXPECT_EQ(seven.status, 0);
    const RunResult six = runItersolve(with(JACOBI_2X2, "--max-sweeps=6"), "");
    EXPECT_EQ(six.err, "Failed to run the algorithm!\nNo convergence within 6 sweeps\n");
    EXPECT_EQ(six.status, 100);
    const RunResult one = runItersolve(with(JACOBI_2X2, "--max-sweeps=1"), "");
    EXPECT_EQ(one.out, SHOWN_2X2 + "2.500000e-01, 6.666667e-01, \n" + CLOSING_100);
    EXPECT_EQ(one.err, "Failed to run the algorithm!\nNo convergence within 1 sweep\n");
    EXPECT_EQ(one.status, 100);
    const RunResult beyond = runItersolve(
        {"--max-sweeps", "250", "--method=1", "--precision=1e-6", examplePath("poisson_10.txt")},
        "");
    EXPECT_EQ(beyond.status, 0) << "Gauss-Seidel needs about 170 sweeps to meet 1e-6";
}

// Only the result's line, in the digits asked for; the diagnostics and the status as ever.
TEST(StopOptions, QuietWritesTheResultAlone)
{
    const RunResult quiet = runItersolve(with(JACOBI_2X2, "--quiet"), "");
    EXPECT_EQ(quiet.out, JACOBI_2X2_LAST);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.status, 0);
    const RunResult digits = runItersolve(with(with(JACOBI_2X2, "--digits=3"), "--quiet"), "");
    EXPECT_EQ(digits.out, "9.10e-02, 6.36e-01, \n");
    const RunResult guess = runItersolve(
        {"--quiet", "--method=1", "--precision=1e-3", examplePath("initial_guess_2x2.txt")}, "");
    EXPECT_EQ(guess.out.find("Optional parameters"), std::string::npos) << guess.out;
    EXPECT_EQ(std::count(guess.out.begin(), guess.out.end(), '\n'), 1) << guess.out;
    const RunResult none = runItersolve(with(with(JACOBI_2X2, "--max-sweeps=2"), "--quiet"), "");
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "Failed to run the algorithm!\nNo convergence within 2 sweeps\n");
    EXPECT_EQ(none.status, 100);
    // Asked for, the answers' prompts still appear: the user has to know what is asked.
    const RunResult asked = runItersolve({"--quiet", PLAIN_2X2}, "0\n1e-3\n");
    EXPECT_EQ(asked.out, MENU + PRECISION_PROMPT + JACOBI_2X2_LAST);
}

// The result of each test holds it: the residual one's largest residual, the error one's true
// error on the slowly contracting example, whose change test stops half a unit away.
TEST(StopOptions, EachTestEndsTheRunWhereItHolds)
{
    const std::string slow = examplePath("beyond_iteration_limit.txt");
    const auto resultOf = [&](const std::string& until) {
        const RunResult run =
            runItersolve({"--quiet", "--digits=17", "--method=gauss-seidel", "--precision=1e-2",
                          "--max-sweeps=1000", "--until=" + until, slow},
                         "");
        EXPECT_EQ(run.status, 0) << until;
        double x0 = 0;
        double x1 = 0;
        EXPECT_EQ(std::sscanf(run.out.c_str(), "%le, %le", &x0, &x1), 2) << run.out;
        return std::fmax(std::fabs(x0 - 1), std::fabs(x1 - 1));
    };
    EXPECT_GT(resultOf("change"), 0.4);
    EXPECT_LE(resultOf("error"), 1e-2);
}

// SOR at 1.5 on the three equations, worked out apart in exact rationals with the estimate fitted
// to the last four changes: at sweep 11 the estimated error is 1.8933899e-3, at sweep 12
// 9.9935158e-4, within 1e-3, where the iterate is (1.0009993516, 1.0007324701, 0.9995646095).
TEST(StopOptions, TheErrorTestStopsAtTheFirstSweepWhoseEstimateIsWithin)
{
    const TempFile report("", ".csv");
    const RunResult run =
        runItersolve({"--method=sor", "--omega=1.5", "--until=error", "--precision=1e-3", "--quiet",
                      "--report=" + report.path(), examplePath("three_equations.txt")},
                     "");
    EXPECT_EQ(run.out, "1.000999e+00, 1.000732e+00, 9.995646e-01, \n");
    EXPECT_EQ(run.status, 0);
    const std::string rows = contentsOf(report.path());
    const auto estimateAt = [&rows](const std::string& sweep) {
        double change = 0;
        double residual = 0;
        double estimate = 0;
        const std::size_t at = rows.find("\n" + sweep + ",");
        EXPECT_NE(at, std::string::npos) << rows;
        EXPECT_EQ(std::sscanf(rows.c_str() + at + 1 + sweep.size(), ",%lf,%lf,%lf", &change,
                              &residual, &estimate),
                  3)
            << rows;
        return estimate;
    };
    EXPECT_NEAR(estimateAt("11"), 1.8933899e-3, 1e-10);
    EXPECT_NEAR(estimateAt("12"), 9.9935158e-4, 1e-10);
    EXPECT_EQ(rows.find("\n13,"), std::string::npos) << rows;
}

TEST(StopOptions, WrongValuesAreUsageErrors)
{
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    const std::string limit = "itersolve: the sweep limit must be a whole number from 1 to "
                              "10000000: ";
    for (const auto& [argument, message] : std::vector<std::pair<std::string, std::string>>{
             {"--max-sweeps=0", limit + "'0'\n"},
             {"--max-sweeps=x", limit + "'x'\n"},
             {"--max-sweeps=10000001", limit + "'10000001'\n"},
             {"--max-sweeps=-5", limit + "'-5'\n"},
             {"--until=other", "itersolve: the test must be one of change, residual, error: "
                               "'other'\n"}}) {
        const RunResult run = runItersolve({argument, PLAIN_2X2}, "");
        EXPECT_EQ(run.out, "") << argument;
        EXPECT_EQ(run.err, message + hint) << argument;
        EXPECT_EQ(run.status, 2) << argument;
    }
}

} // namespace

namespace {

// The 2-D model problem, the 5-point Laplacian on an m × m grid, b all ones, as a system file.
std::string modelProblem(int m)
{
    const int n = m * m;
    std::string text;
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            const bool neighbour = (j == k - m || j == k + m || (j == k - 1 && k % m != 0) ||
                                    (j == k + 1 && j % m != 0));
            text += j == k ? "4 " : neighbour ? "-1 " : "0 ";
        }
        text += "1\n";
    }
    return text;
}

// Jacobi on the 22 × 22 model problem needs about 1,400 sweeps to 1e-6: with the limit raised it
// takes exactly the sweeps of the plain loop in the described order, and gives its result.
TEST(StopOptions, ARaisedLimitSolvesTheModelProblem)
{
    constexpr int M = 22;
    const TempFile file(modelProblem(M));
    Matrix A;
    Vector b;
    Vector x;
    ASSERT_TRUE(load(file.path().c_str(), A, b, x, CapturedConsole("").console()));
    Vector prev = x;
    int sweeps = 0;
    double delta = 0;
    do {
        Vector cur{std::vector<double>(prev.data.size())};
        referenceSweepJacobi(A, b, prev, cur);
        delta = largestChange(prev, cur);
        prev = std::move(cur);
        ++sweeps;
    } while (delta > 1e-6 && sweeps < 5000);
    EXPECT_GT(sweeps, 1300);
    EXPECT_LT(sweeps, 1500);
    OutputCapture expected;
    printVector(prev, expected.stream());
    const RunResult run =
        runItersolve({"--max-sweeps=2000", "--method=jacobi", "--precision=1e-6", file.path()}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
              1 + (1 + M * M) + 1 + 1 + 1 + 1 + sweeps + 2 + 2)
        << "the shown system, every sweep's iterate, the result and the closing line";
    EXPECT_NE(run.out.find("Result:\n" + expected.text()), std::string::npos);
    const RunResult limited = runItersolve({"--max-sweeps", std::to_string(sweeps - 1), "--quiet",
                                            "--method=jacobi", "--precision=1e-6", file.path()},
                                           "");
    EXPECT_EQ(limited.status, 100);
}

} // namespace

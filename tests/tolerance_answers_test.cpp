// The residual norm's tolerances, the divergence tolerance and the reason every run ends, run
// through the real binary on small systems whose residual norms are worked out apart: by hand
// (the 2 x 2 systems, in exact rationals) or by the plain loop of the sweeps.
#include "reference/reference_forms.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

const std::string HINT = "Try 'itersolve --help' for more information.\n";
const std::string FAILED = "Failed to run the algorithm!\n";

// Jacobi on A = (1 2; 2 1), b = (3, 3) from 0: x(k) = 1 - (-2)^k in both rows, so the residual
// is 3 (-2)^k in both and its norm 3 sqrt(2) 2^k, the initial guess's 3 sqrt(2) = 4.24264.
const char* const DOUBLING = "1 2 3\n2 1 3\n";

struct ToleranceCase {
    const char* name;
    std::vector<std::string> arguments; // before --quiet and the file
    std::string out;
    std::string err;
    int status;
};

class Tolerances : public testing::TestWithParam<ToleranceCase> {};

TEST_P(Tolerances, StopAtTheFirstSweepWhereTheRuleHolds)
{
    const ToleranceCase& c = GetParam();
    const TempFile doubling(DOUBLING);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--quiet");
    arguments.push_back(std::string(c.name).starts_with("Doubling") ? doubling.path() : PLAIN_2X2);
    const RunResult run = runItersolve(arguments, "");
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
}

// The plain 2 x 2 system, A = (4 1; 1 3), b = (1, 2), ||b|| = sqrt(5) = 2.23607: its iterates'
// residual norms in exact rationals, Jacobi's 0.00494445 (sweep 5), 0.00129402 (6), 0.000107835
// (8), 3.43364e-05 (9); Gauss-Seidel's 0.00405093 (3), 0.000337577 (4), 2.81314e-05 (5).
INSTANTIATE_TEST_SUITE_P(
    HandWorked, Tolerances,
    testing::Values(
        ToleranceCase{"JacobiRelative",
                      {"--method=jacobi", "--rtol=1e-3"},
                      "9.085648e-02, 6.359954e-01, \n",
                      "Stopped after 6 sweeps: tolerance met, residual norm 0.00129402 <= "
                      "0.00223607\n",
                      0},
        ToleranceCase{"JacobiAbsolute",
                      {"--method=jacobi", "--atol=1e-4"},
                      "9.091676e-02, 6.363651e-01, \n",
                      "Stopped after 9 sweeps: tolerance met, residual norm 3.43364e-05 <= "
                      "0.0001\n",
                      0},
        ToleranceCase{"JacobiTheLargerOfTheTwo",
                      {"--method=jacobi", "--rtol=1e-3", "--atol=1e-2"},
                      "9.201389e-02, 6.365741e-01, \n",
                      "Stopped after 5 sweeps: tolerance met, residual norm 0.00494445 <= 0.01\n",
                      0},
        ToleranceCase{"GaussSeidelRelative",
                      {"--method=gauss-seidel", "--rtol=1e-3"},
                      "9.100116e-02, 6.363329e-01, \n",
                      "Stopped after 4 sweeps: tolerance met, residual norm 0.000337577 <= "
                      "0.00223607\n",
                      0},
        ToleranceCase{"GaussSeidelShortOfTheLimit",
                      {"--method=gauss-seidel", "--atol=1e-4", "--max-sweeps=4"},
                      "",
                      FAILED + "No convergence within 4 sweeps\n"
                               "Stopped after 4 sweeps: the sweep limit, residual norm "
                               "0.000337577, tolerance 0.0001\n",
                      100},
        // The change test as ever (JACOBI_2X2's 7 sweeps), told with its residual norm.
        ToleranceCase{"DivergenceBesideTheChangeTest",
                      {"--method=jacobi", "--precision=1e-3", "--dtol=10"},
                      "9.100116e-02, 6.363812e-01, \n",
                      "Stopped after 7 sweeps: precision met (--until=change), residual norm "
                      "0.000412037\n",
                      0},
        // 3 sqrt(2) 2^7 = 543.058 is the first past 100 times 4.24264.
        ToleranceCase{"DoublingPastAHundredfold",
                      {"--method=jacobi", "--precision=1e-6", "--dtol=100"},
                      "",
                      FAILED + "The residual diverged after 7 sweeps\n"
                               "Stopped after 7 sweeps: diverging, residual norm 543.058 > dtol "
                               "100 times the initial 4.24264 (x2 a sweep)\n",
                      100},
        // 2^20 is the first power of two past a million; the residual norm's test as well.
        ToleranceCase{"DoublingPastAMillionfold",
                      {"--method=jacobi", "--rtol=1e-9", "--dtol=1e6"},
                      "",
                      FAILED + "The residual diverged after 20 sweeps\n"
                               "Stopped after 20 sweeps: diverging, residual norm 4.44873e+06 > "
                               "dtol 1e+06 times the initial 4.24264 (x2 a sweep)\n",
                      100},
        ToleranceCase{"DoublingWithinTheLimit",
                      {"--method=jacobi", "--precision=1e-6", "--dtol=1e6", "--max-sweeps=19"},
                      "",
                      FAILED + "No convergence within 19 sweeps\n"
                               "Stopped after 19 sweeps: the sweep limit, residual norm "
                               "2.22437e+06\n",
                      100}),
    [](const auto& info) { return std::string(info.param.name); });

// The sweeps of the plain loop up to the first that changes no value, and that sweep's residual
// norm, its squares added in row order.
struct Floor {
    int sweep = 0;
    double norm = 0;
};

Floor gaussSeidelFloor(const std::string& text)
{
    const TempFile file(text);
    Matrix A;
    Vector b;
    Vector x;
    EXPECT_TRUE(load(file.path().c_str(), A, b, x, CapturedConsole("").console()));
    Floor floor;
    Vector prev = x;
    while (floor.sweep < 1000) {
        Vector cur{std::vector<double>(prev.data.size())};
        referenceSweepGaussSeidel(A, b, prev, cur);
        ++floor.sweep;
        if (cur.data == prev.data)
            break;
        prev = cur;
    }
    double squares = 0;
    for (int k = 0; k < prev.n(); ++k) {
        double r = b.data[k];
        for (int j = 0; j < prev.n(); ++j) {
            const double product = A.data[k][j] * prev.data[j];
            r -= product;
        }
        const double square = r * r;
        squares += square;
    }
    floor.norm = std::sqrt(squares);
    freeMatrix(A);
    return floor;
}

std::string gText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A sweep that changes nothing is the floor of the arithmetic: under the error test its iterate
// is the result, as it has always been, now named stagnated; under the residual norm's test,
// short of the tolerance, there is none.
TEST(Stagnation, IsToldAsSuchAtTheSweepThatChangedNothing)
{
    const std::string plain = "4 1 1\n1 3 2\n";
    const Floor exact = gaussSeidelFloor(plain);
    ASSERT_LT(exact.sweep, 1000);
    const TempFile plainFile(plain);
    const TempFile json("", ".json");
    const RunResult error =
        runItersolve({"--quiet", "--method=gauss-seidel", "--until=error", "--precision=0",
                      "--report=" + json.path(), plainFile.path()},
                     "");
    EXPECT_EQ(error.out, "9.090909e-02, 6.363636e-01, \n");
    EXPECT_EQ(error.err, "");
    EXPECT_EQ(error.status, 0);
    const std::string report = contentsOf(json.path());
    EXPECT_NE(report.find("  \"outcome\": \"stagnated\",\n  \"reason\": \"stagnated\",\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  \"sweeps\": " + std::to_string(exact.sweep) + ",\n"),
              std::string::npos);
    const RunResult told = runItersolve({"--quiet", "--method=gauss-seidel", "--until=error",
                                         "--precision=0", "--dtol=10", plainFile.path()},
                                        "");
    EXPECT_EQ(told.err, "Stopped after " + std::to_string(exact.sweep) +
                            " sweeps: stagnated, the last sweep changed no value (the floor of "
                            "the arithmetic), residual norm " +
                            gText(exact.norm) + "\n");
    EXPECT_EQ(told.status, 0);

    // Entries near 10^9 leave a residual of about 10^-15 where the values stop changing.
    const std::string large = "3e9 1e9 7.1\n1e9 3e9 2.3\n";
    const Floor floor = gaussSeidelFloor(large);
    ASSERT_GT(floor.norm, 1e-300);
    const TempFile largeFile(large);
    const RunResult norm =
        runItersolve({"--quiet", "--method=gauss-seidel", "--atol=1e-300", largeFile.path()}, "");
    EXPECT_EQ(norm.out, "");
    const std::string sweeps = std::to_string(floor.sweep);
    EXPECT_EQ(norm.err, FAILED + "The iteration stagnated after " + sweeps +
                            " sweeps short of the tolerance\nStopped after " + sweeps +
                            " sweeps: stagnated, the last sweep changed no value (the floor of "
                            "the arithmetic), residual norm " +
                            gText(floor.norm) + ", tolerance 1e-300\n");
    EXPECT_EQ(norm.status, 100);
}

// The report names the tolerances, the reason and the residual norms; the CSV report's last
// row the reason.
TEST(Tolerances, TheReportNamesThemAndTheReason)
{
    const TempFile json("", ".json");
    const RunResult run = runItersolve({"--quiet", "--method=jacobi", "--rtol=1e-3", "--dtol=1e3",
                                        "--report=" + json.path(), PLAIN_2X2},
                                       "");
    ASSERT_EQ(run.status, 0);
    const std::string report = contentsOf(json.path());
    for (const std::string member :
         {"  \"until\": \"residual-norm\",\n  \"rtol\": 0.001,\n  \"atol\": 0,\n"
          "  \"dtol\": 1000,\n",
          "  \"outcome\": \"tolerance met\",\n  \"reason\": \"tolerance met\",\n",
          "  \"sweeps\": 6,\n", "  \"initial_residual_norm\": 2.23606797749979,\n"})
        EXPECT_NE(report.find(member), std::string::npos) << member << report;
    const TempFile csv("", ".csv");
    ASSERT_EQ(runItersolve({"--quiet", "--method=jacobi", "--precision=1e-3",
                            "--report=" + csv.path(), PLAIN_2X2},
                           "")
                  .status,
              0);
    const std::string table = contentsOf(csv.path());
    EXPECT_TRUE(table.ends_with("\nreason,change met,,,,\n")) << table;
}

TEST(Tolerances, ContradictionsAndWrongValuesAreUsageErrors)
{
    const auto number = [](const char* noun, const char* least, const char* value) {
        return std::string("itersolve: the ") + noun + " tolerance must be a number of at least " +
               least + ": '" + value + "'\n";
    };
    for (const auto& [arguments, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--rtol=1e-6", "--precision=1e-6"},
              "itersolve: --rtol holds the residual norm to its own tolerance in place of "
              "--precision: give one or the other\n"},
             {{"--atol=1e-6", "--until=residual"},
              "itersolve: --atol holds the residual norm to its own tolerance in place of "
              "--until: give one or the other\n"},
             {{"--until=change", "--rtol=0", "--atol=1"},
              "itersolve: --rtol holds the residual norm to its own tolerance in place of "
              "--until: give one or the other\n"},
             {{"--rtol=-1e-6"}, number("relative", "0", "-1e-6")},
             {{"--rtol=nan"}, number("relative", "0", "nan")},
             {{"--rtol=1e-6x"}, number("relative", "0", "1e-6x")},
             {{"--atol="}, number("absolute", "0", "")},
             {{"--dtol=0.5"}, number("divergence", "1", "0.5")},
             {{"--dtol=nan"}, number("divergence", "1", "nan")},
             {{"--rtol=1e-6", "--rtol=1e-7"}, "itersolve: option '--rtol' given more than once\n"},
             {{"--analyze", "--dtol=10"},
              "itersolve: --rtol, --atol and --dtol end a run: with --analyze, give --method as "
              "well\n"},
         }) {
        std::vector<std::string> line = arguments;
        line.push_back(PLAIN_2X2);
        const RunResult run = runItersolve(line, "");
        EXPECT_EQ(run.out, "") << arguments.front();
        EXPECT_EQ(run.err, message + HINT) << arguments.front();
        EXPECT_EQ(run.status, 2) << arguments.front();
    }
}

// The tolerances take the place of the precision: its prompt is not written, and a system from
// standard input needs no precision beside them.
TEST(Tolerances, AskForNoPrecision)
{
    const RunResult run = runItersolve({"--rtol=1e-3", PLAIN_2X2}, "0\n");
    EXPECT_EQ(run.out, SHOWN_2X2 + MENU +
                           "2.500000e-01, 6.666667e-01, \n8.333333e-02, 5.833333e-01, \n"
                           "1.041667e-01, 6.388889e-01, \n9.027778e-02, 6.319444e-01, \n"
                           "9.201389e-02, 6.365741e-01, \n9.085648e-02, 6.359954e-01, \n"
                           "Result:\n9.085648e-02, 6.359954e-01, \n" +
                           CLOSING_0);
    const RunResult piped =
        runItersolve({"--quiet", "--method=gauss-seidel", "--atol=1e-4", "-"}, "4 1 1\n1 3 2\n");
    EXPECT_EQ(piped.out, "9.091676e-02, 6.363611e-01, \n");
    EXPECT_EQ(piped.status, 0);
}

} // namespace

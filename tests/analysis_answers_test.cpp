// The analysis through the real binary: alone, before a run, as a report, the run's factor
// chosen by it, and the command lines that cannot be run.
#include "support/case_names.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace itersolve;

namespace {

using case_names::PrintTo;

const std::string ANALYSIS_2X2 =
    "Analysis:\n"
    "Entries not finite: none\n"
    "Zero on the diagonal: none\n"
    "Diagonal dominance by rows: strict: Jacobi and Gauss\u2013Seidel converge\n"
    "Symmetric: yes\n"
    "Positive definite: yes: Gauss\u2013Seidel and SOR converge for every 0 < \u03c9 < 2\n"
    // ||A||_1 = 5 and ||A^-1||_1 = 5/11: 25/11, and 25/11 times 2^-53.
    "Condition number: about 2.272727e+00 (1-norm, estimated): the rounding of A and b may move "
    "x by about 2.523234e-16 of its size\n";

std::string forecastsOf2x2(const std::string& precisionLine)
{
    return precisionLine +
           "Jacobi: spectral radius 2.886751e-01, converges, 5.395906e-01 digits a sweep, 12 "
           "sweeps forecast, within the limit of 100\n"
           "Gauss\u2013Seidel: spectral radius 8.333333e-02, converges, 1.079181e+00 digits a "
           "sweep, 7 sweeps forecast, within the limit of 100\n"
           "Best \u03c9: 1.021749e+00, spectral radius 2.174949e-02\n"
           "SOR at the best \u03c9: spectral radius 2.174949e-02, converges, 1.662551e+00 digits "
           "a sweep, 6 sweeps forecast, within the limit of 100\n"
           // A's eigenvalues are (7 ± √5)/2, those of D^-1/2 A D^-1/2 1 ± 1/√12; either bound
           // forecasts 9 steps, more than exact arithmetic's 2.
           "Conjugate gradients: condition number 1.938749e+00, 2 steps forecast to shrink the "
           "error by the precision, within the limit of 100\n"
           "Conjugate gradients, preconditioned by Jacobi: condition number 1.811655e+00, 2 steps "
           "forecast to shrink the error by the precision, within the limit of 100\n";
}

const std::string DEFAULT_PRECISION_LINE =
    "Precision for the forecasts: 1.000000e-06 (none given), the largest change of a sweep\n";

// Compares both streams whole, so an unexpected extra line fails the test as surely as a missing
// one.
void expectRun(const RunResult& run, const std::string& out, const std::string& err, int status)
{
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, status);
}

// Without --method nothing is solved: the closing line follows the forecasts directly, with no
// sweeps or result between them.
TEST(Analysis, AloneEndsAfterIt)
{
    expectRun(runItersolve({"--analyze", PLAIN_2X2}, ""),
              SHOWN_2X2 + ANALYSIS_2X2 + forecastsOf2x2(DEFAULT_PRECISION_LINE) + CLOSING_0, "", 0);
}

TEST(Analysis, BeforeARunWithThePrecisionGiven)
{
    // Each sweep's change is a twelfth of the one before, which is the radius 0.0833333. The
    // fourth sweep still moves the first unknown by 0.00101, just above the precision of 0.001;
    // the fifth moves it by 0.00008 and is the last. That agrees with the 5 sweeps forecast below.
    const std::string gaussSeidel = "2.500000e-01, 5.833333e-01, \n"
                                    "1.041667e-01, 6.319444e-01, \n"
                                    "9.201389e-02, 6.359954e-01, \n"
                                    "9.100116e-02, 6.363329e-01, \n"
                                    "9.091676e-02, 6.363611e-01, \n";
    const RunResult run =
        runItersolve({PLAIN_2X2, "--method=gauss-seidel", "--analyze", "--precision=0.001"}, "");
    const std::string precision = "Precision for the forecasts: 1.000000e-03, the largest change "
                                  "of a sweep\n";
    // The output is checked in pieces, because the forecasts differ from forecastsOf2x2 at this
    // precision: Gauss–Seidel needs 5 sweeps here, not 7.
    EXPECT_NE(run.out.find(SHOWN_2X2 + ANALYSIS_2X2 + precision), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 8.333333e-02, converges, "
                           "1.079181e+00 digits a sweep, 5 sweeps forecast"),
              std::string::npos)
        << run.out;
    // Matching the end of the output ties the sweeps, the result and the closing line together,
    // with nothing in between or after.
    EXPECT_TRUE(
        run.out.ends_with(gaussSeidel + "Result:\n9.091676e-02, 6.363611e-01, \n" + CLOSING_0))
        << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Analysis, DigitsApply)
{
    const RunResult run = runItersolve({"--analyze", "--quiet", "--digits=3", PLAIN_2X2}, "");
    // The option counts significant digits, not decimals: 2.886751e-01 becomes 2.89e-01, and
    // 5.395906e-01 rounds up to 5.40e-01 with its zero kept.
    EXPECT_NE(run.out.find("Jacobi: spectral radius 2.89e-01, converges, 5.40e-01 digits a sweep"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
}

TEST(Analysis, QuietLeavesOutTheShownSystemAndTheClosingLine)
{
    expectRun(runItersolve({"--analyze", "--quiet", PLAIN_2X2}, ""),
              ANALYSIS_2X2 + forecastsOf2x2(DEFAULT_PRECISION_LINE), "", 0);
}

// A symmetric matrix whose least eigenvalue is 1e-14: it factors, but by less than rounding
// can tell, so it is not called positive definite.
TEST(Analysis, PositiveDefiniteOnlyWhereShown)
{
    std::string rows;
    for (int k = 0; k < 12; ++k) {
        for (int j = 0; j < 12; ++j)
            rows += j == k                                     ? "2.00000000000001 "
                    : (j == (k + 1) % 12 || k == (j + 1) % 12) ? "-1 "
                                                               : "0 ";
        rows += "1\n";
    }
    const TempFile system(rows);
    const RunResult run = runItersolve({"--analyze", "--quiet", system.path()}, "");
    EXPECT_NE(run.out.find("Symmetric: yes\nPositive definite: not shown, its least eigenvalue is "
                           "within rounding of 0: convergence is not implied\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
}

TEST(Analysis, DivergenceAndTheOtherMethod)
{
    const RunResult run =
        runItersolve({"--analyze", "--quiet", examplePath("gauss_seidel_only.txt")}, "");
    // Rows and columns are counted from 1 in the messages, and only the first failing row or entry
    // is expected here.
    EXPECT_NE(
        run.out.find("Diagonal dominance by rows: none, row 2 fails: convergence is not "
                     "implied\nSymmetric: no, row 1 column 2 differs from its mirror entry\n"),
        std::string::npos)
        << run.out;
    // The line feed right after "diverges" matters: it shows that no digits a sweep and no
    // forecast follow for a method that does not converge.
    EXPECT_NE(run.out.find("Jacobi: spectral radius 1.118034e+00, diverges\n"), std::string::npos);
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 5.000000e-01, converges"),
              std::string::npos);
    // A diverging method is a finding of the analysis, not a failure, so the status stays 0.
    EXPECT_EQ(run.status, 0);
}

TEST(Analysis, BeyondTheSweepLimit)
{
    const RunResult run = runItersolve({"--analyze", "--quiet", examplePath("poisson_10.txt")}, "");
    // A radius this close to 1 gains little: -log10(0.9206268) is 0.0359164 digits a sweep. The
    // forecast is still given in full when it passes the limit.
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 9.206268e-01, converges, "
                           "3.591640e-02 digits a sweep, 172 sweeps forecast, beyond the limit of "
                           "100\n"),
              std::string::npos)
        << run.out;
    // The best factor again follows from Gauss–Seidel's radius: 2 / (1 + sqrt(1 - 0.9206268)) =
    // 1.560388, with a radius of that less 1.
    EXPECT_NE(run.out.find("Best \u03c9: 1.560388e+00, spectral radius 5.603879e-01\n"),
              std::string::npos);
}

TEST(Analysis, ZeroOnTheDiagonalAndEntriesNotFinite)
{
    const TempFile zero("1 0 1\n0 0 1\n", ".txt");
    expectRun(runItersolve({"--analyze", "--quiet", zero.path()}, ""),
              "Analysis:\n"
              "Entries not finite: none\n"
              "Zero on the diagonal: row 2: Jacobi and Gauss\u2013Seidel cannot start, nor SOR\n"
              "Diagonal dominance by rows: weak, row 2 not strict: convergence is not implied\n"
              "Symmetric: yes\n"
              "Positive definite: no: convergence is not implied\n"
              "Condition number: infinite: A is singular to working precision\n",
              "", 0);
    const TempFile infinite("1 inf 1\n0 1 1\n", ".txt");
    expectRun(runItersolve({"--analyze", "--quiet", infinite.path()}, ""),
              "Analysis:\nEntries not finite: in row 1: nothing more is computed\n", "", 0);
}

TEST(Analysis, ReportAloneInJsonAndCsv)
{
    const TempFile json("", ".json");
    expectRun(runItersolve({"--analyze", "--quiet", "--report=" + json.path(), PLAIN_2X2}, ""),
              ANALYSIS_2X2 + forecastsOf2x2(DEFAULT_PRECISION_LINE), "", 0);
    const std::string report = contentsOf(json.path());
    EXPECT_TRUE(report.starts_with("{\n  \"equations\": 2,\n  \"not_finite_row\": null,\n"))
        << report;
    EXPECT_NE(
        report.find("    {\n      \"method\": \"sor\",\n      \"omega\": "
                    "1.0217494940999805,\n      \"spectral_radius\": 0.021749494099980504,\n"),
        std::string::npos)
        << report;
    EXPECT_TRUE(report.ends_with("  \"krylov_methods\": [\n    {\n      \"method\": \"cg\",\n"
                                 "      \"preconditioner\": null,\n"
                                 "      \"condition_number\": 1.9387489019317514,\n"
                                 "      \"steps_forecast\": 2,\n      \"within_limit\": true\n"
                                 "    },\n    {\n      \"method\": \"cg\",\n"
                                 "      \"preconditioner\": \"jacobi\",\n"
                                 "      \"condition_number\": 1.8116548391159553,\n"
                                 "      \"steps_forecast\": 2,\n      \"within_limit\": true\n"
                                 "    }\n  ]\n}\n"))
        << report;

    const TempFile csv("", ".csv");
    EXPECT_EQ(
        runItersolve({"--analyze", "--quiet", "--report=" + csv.path(), PLAIN_2X2}, "").status, 0);
    const std::string rows = contentsOf(csv.path());
    EXPECT_TRUE(rows.starts_with("name,value\nequations,2\nnot_finite_row,\n")) << rows;
    EXPECT_NE(rows.find("\njacobi.sweeps_forecast,12\n"), std::string::npos) << rows;
    EXPECT_TRUE(rows.ends_with("\nsor.within_limit,true\ncg.condition_number,1.9387489019317514\n"
                               "cg.steps_forecast,2\ncg.within_limit,true\n"
                               "cg.jacobi.condition_number,1.8116548391159553\n"
                               "cg.jacobi.steps_forecast,2\ncg.jacobi.within_limit,true\n"))
        << rows;
}

// SOR's forecast for this system is 65 sweeps: a limit of 65 holds it, one of 64 does not, in the
// report as in the text.
TEST(Analysis, AForecastOfExactlyTheLimitIsWithinIt)
{
    const struct {
        const char* maxSweeps;
        const char* line;
        const char* within;
    } cases[] = {{"65", "65 sweeps forecast, within the limit of 65\n", "true"},
                 {"64", "65 sweeps forecast, beyond the limit of 64\n", "false"}};
    for (const auto& c : cases) {
        const TempFile json("", ".json");
        const RunResult run =
            runItersolve({"--analyze", "--quiet", "--max-sweeps=" + std::string(c.maxSweeps),
                          "--report=" + json.path(), examplePath("beyond_iteration_limit.txt")},
                         "");
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(contentsOf(json.path())
                      .find("      \"sweeps_forecast\": 65,\n      \"forecast_more\": "
                            "false,\n      \"within_limit\": " +
                            std::string(c.within) + "\n    }\n  ],\n"),
                  std::string::npos)
            << c.maxSweeps << "\n"
            << contentsOf(json.path());
    }
}

TEST(Analysis, RunReportHoldsTheAnalysis)
{
    const TempFile json("", ".json");
    const RunResult run = runItersolve({"--analyze", "--quiet", "--method=0", "--precision=1e-6",
                                        "--report=" + json.path(), PLAIN_2X2},
                                       "");
    EXPECT_EQ(run.status, 0);
    const std::string report = contentsOf(json.path());
    // The members are those of the report of the analysis alone, set two spaces deeper inside the
    // run's report.
    EXPECT_NE(report.find("\n  \"analysis\": {\n    \"equations\": 2,\n"), std::string::npos)
        << report;
    // Checks the order as well: the object that closes before the iterations leaves them at the
    // top level, outside the analysis.
    EXPECT_NE(report.find("\n  },\n  \"iterations\": [\n"), std::string::npos) << report;
}

TEST(Analysis, RunAtTheChosenFactor)
{
    const RunResult run = runItersolve({"--method=sor", "--omega=auto", "--precision=1e-6",
                                        "--quiet", examplePath("poisson_10.txt")},
                                       "");
    // The solution approaches k * (11 - k) / 2, that is 5, 9, 12, 14, 15 and back down. The first
    // three values still show the error left at this precision.
    EXPECT_EQ(run.out, "5.000001e+00, 9.000002e+00, 1.200000e+01, 1.400000e+01, 1.500000e+01, "
                       "1.500000e+01, 1.400000e+01, 1.200000e+01, 9.000000e+00, 5.000000e+00, \n");
    // The factor used is 0.01 above the best one, 1.560388, that the analysis gives for the same
    // file, and the radius is 0.01 higher too. The notice goes to the error stream, even with
    // --quiet, so the output holds the solution alone.
    EXPECT_EQ(run.err, "SOR at \u03c9 = 1.570388e+00, chosen by the analysis (spectral radius "
                       "5.703879e-01)\n");
    EXPECT_EQ(run.status, 0);

    const TempFile json("", ".json");
    EXPECT_EQ(runItersolve({"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet",
                            "--report=" + json.path(), examplePath("poisson_10.txt")},
                           "")
                  .status,
              0);
    // The report keeps the factor in full and records that it was chosen rather than given.
    EXPECT_NE(contentsOf(json.path())
                  .find("\"omega\": 1.5703879398803808,\n  \"parameters_chosen\": \"best\",\n"),
              std::string::npos)
        << contentsOf(json.path());
}

// --method=auto on the 1-D model problem of 10 equations, symmetric positive definite: conjugate
// gradients end within n = 10 steps, each a product of 100 and five passes over 10 values, and
// preconditioned by Jacobi a sweep more; the solution i (11 - i) / 2.
TEST(Analysis, AutoRunsTheMethodWhoseForecastCostsLeast)
{
    expectRun(
        runItersolve(
            {"--method=auto", "--precision=1e-8", "--quiet", examplePath("poisson_10.txt")}, ""),
        "5.000000e+00, 9.000000e+00, 1.200000e+01, 1.400000e+01, 1.500000e+01, "
        "1.500000e+01, 1.400000e+01, 1.200000e+01, 9.000000e+00, 5.000000e+00, \n",
        "Method chosen by the analysis: conjugate gradients, 10 steps forecast "
        "(1.500000e+03 products); next: conjugate gradients preconditioned by Jacobi, 10 "
        "steps forecast (2.500000e+03 products)\n",
        0);
}

// With the estimated error as the test only the stationary methods are chosen from: SOR at
// Young's factor 2 / (1 + sin(pi/11)), whose forecast is a tenth of Gauss-Seidel's, each sweep
// 100 products.
TEST(Analysis, AutoChoosesAStationaryMethodForTheEstimatedError)
{
    const RunResult run = runItersolve({"--method=auto", "--until=error", "--precision=1e-8",
                                        "--quiet", examplePath("poisson_10.txt")},
                                       "");
    EXPECT_EQ(run.out, "5.000000e+00, 9.000000e+00, 1.200000e+01, 1.400000e+01, 1.500000e+01, "
                       "1.500000e+01, 1.400000e+01, 1.200000e+01, 9.000000e+00, 5.000000e+00, \n");
    EXPECT_EQ(run.status, 0);
    char omega[32];
    std::snprintf(omega, sizeof omega, "%e", 2 / (1 + std::sin(std::acos(-1.0) / 11)));
    const std::string prefix =
        "Method chosen by the analysis: SOR at \u03c9 = " + std::string(omega) + ", ";
    ASSERT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
    long long sor = 0;
    long long gaussSeidel = 0;
    double sorProducts = 0;
    double gaussSeidelProducts = 0;
    ASSERT_EQ(std::sscanf(run.err.c_str() + prefix.size(),
                          "%lld sweeps forecast (%le products); next: Gauss\u2013Seidel, %lld "
                          "sweeps forecast (%le products)\n",
                          &sor, &sorProducts, &gaussSeidel, &gaussSeidelProducts),
              4)
        << run.err;
    EXPECT_EQ(sorProducts, 100.0 * double(sor));
    EXPECT_EQ(gaussSeidelProducts, 100.0 * double(gaussSeidel));
    EXPECT_GT(gaussSeidel, 4 * sor);
}

// Nothing converges, or the method's parameters are given as well.
TEST(Analysis, AutoWithoutAMethodToChoose)
{
    const TempFile zero("1 0 1\n0 0 1\n", ".txt");
    expectRun(runItersolve({"--method=auto", "--precision=1e-6", "--quiet", zero.path()}, ""), "",
              "Failed to choose the method: the analysis forecasts none that converges on this "
              "system (--analyze says why)\n",
              100);
    expectRun(runItersolve({"--method=auto", "--omega=1.5", "--precision=1e-6", PLAIN_2X2}, ""), "",
              "itersolve: --omega goes with --method=sor or --method=ssor only\n"
              "Try 'itersolve --help' for more information.\n",
              2);
}

TEST(Analysis, NoFactorToChoose)
{
    const TempFile zero("1 0 1\n0 0 1\n", ".txt");
    // The same system with a zero pivot as above, for which no factor exists. The run ends before
    // its first sweep, with nothing on the output and the status 100, unlike the 2 of a refused
    // command line.
    expectRun(runItersolve(
                  {"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", zero.path()}, ""),
              "",
              "Failed to choose the factor \u03c9: the analysis finds none on this system "
              "(--analyze says why)\n",
              100);
}

// The model problem on a 12 x 12 grid: past the size decomposed whole, so Jacobi's radius comes
// from Lanczos, Gauss-Seidel's is its square (the matrix consistently ordered) and the best factor
// Young's, and every digit (which a counterpart build on another processor must give as well).
// The radii are within 1e-15 of their closed forms, cos(pi / 13) = 0.97094181742605203 and its
// square 0.94272801282660495, and the factor, which magnifies the radius's error five times,
// within 2e-15 of 2 / (1 + sin(pi / 13)) = 1.6137938522303233.
std::string modelProblemFile(int m)
{
    std::string text;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            // Unknown i * m + j belongs to the grid point (i, j). For m = 12, row 13 is the point
            // (1, 1), with 4 in column 13 and -1 in columns 1, 12, 14 and 25.
            for (int column = 0; column < m * m; ++column) {
                const int ci = column / m;
                const int cj = column % m;
                // Comparing grid positions instead of column numbers keeps the edges apart:
                // columns 11 and 12 are adjacent, but lie at the end of one grid line and the
                // start of the next.
                const bool neighbour = std::abs(ci - i) + std::abs(cj - j) == 1;
                text += column == i * m + j ? "4 " : neighbour ? "-1 " : "0 ";
            }
            // The right-hand side, 1 in every equation, closes the line as its last column.
            text += "1\n";
        }
    return text;
}

TEST(Analysis, EveryDigitPastTheWholeDecomposition)
{
    const TempFile system(modelProblemFile(12), ".txt");
    const TempFile json("", ".json");
    const RunResult run = runItersolve(
        {"--analyze", "--quiet", "--digits=17", "--report=" + json.path(), system.path()}, "");
    EXPECT_NE(run.out.find("Jacobi: spectral radius 9.7094181742605223e-01, converges"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 9.4272801282660534e-01, converges"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Best \u03c9: 1.6137938522303243e+00"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(contentsOf(json.path()).find("\"best_omega\": 1.6137938522303243,"),
              std::string::npos);
}

// Systems on which the Arnoldi solver's Schur decomposition breaks down (it throws): past the
// 100 equations decomposed whole, each radius is then taken from the whole matrix where the
// system is small enough for it, and is "not found" where it is not, never an abort.
// Row i of an n x n plain system, counted from 0: `entry(i, j)` for each column, then b(i) = 1.
std::string plainSystem(int n, const std::function<std::string(int, int)>& entry)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            text += entry(i, j) + " ";
        text += "1\n";
    }
    return text;
}

// The same in Matrix Market coordinates, the entries of `entry` that are not "0" alone; no right
// side, so that b = A(1, ..., 1).
std::string marketSystem(int n, const std::function<std::string(int, int)>& entry)
{
    std::string entries;
    int count = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (const std::string value = entry(i, j); value != "0") {
                entries += std::to_string(i + 1) + " " + std::to_string(j + 1) + " " + value + "\n";
                ++count;
            }
    return "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " +
           std::to_string(n) + " " + std::to_string(count) + "\n" + entries;
}

std::string identity(int i, int j) { return i == j ? "1" : "0"; }

// d on the diagonal (by the row), s below it.
std::function<std::string(int, int)> lowerBidiagonal(std::function<std::string(int)> d,
                                                     std::string s)
{
    return [d = std::move(d), s = std::move(s)](int i, int j) {
        return i == j ? d(i) : j == i - 1 ? s : std::string("0");
    };
}

const std::string MADE_UP_RIGHT_SIDE =
    "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution is known: all ones\n";

// A method's line with a radius of zero: converges, -log10 0 digits a sweep.
std::string zeroRadiusLine(const std::string& title, const std::string& forecast)
{
    return title + ": spectral radius 0.000000e+00, converges, inf digits a sweep, " + forecast +
           "\n";
}

// Every method's radius 0 and Best omega 1 (SOR's radius is never below |omega - 1|), each
// forecast the same.
std::string allRadiiZero(const std::string& forecast)
{
    return zeroRadiusLine("Jacobi", forecast) + zeroRadiusLine("Gauss\u2013Seidel", forecast) +
           "Best \u03c9: 1.000000e+00, spectral radius 0.000000e+00\n" +
           zeroRadiusLine("SOR at the best \u03c9", forecast);
}

// The identity: Jacobi's and Gauss-Seidel's matrices are 0. From x = 0 the first sweep lands on
// the solution, all ones, and the second changes nothing: two sweeps.
// Every eigenvalue is 1: conjugate gradients end in one step.
const std::string IDENTITY_ANALYSIS =
    ANALYSIS_2X2 + DEFAULT_PRECISION_LINE +
    allRadiiZero("2 sweeps forecast, within the limit of 100") +
    "Conjugate gradients: condition number 1.000000e+00, 1 step forecast to shrink the error by "
    "the precision, within the limit of 100\n"
    "Conjugate gradients, preconditioned by Jacobi: condition number 1.000000e+00, 1 step "
    "forecast to shrink the error by the precision, within the limit of 100\n";

std::string onesLine(int n)
{
    std::string line;
    for (int i = 0; i < n; ++i)
        line += "1.000000e+00, ";
    return line + "\n";
}

const std::string CHOSEN_AT_ONE =
    "SOR at \u03c9 = 1.000000e+00, chosen by the analysis (spectral radius 0.000000e+00)\n";

// A lower bidiagonal of +-1e308: row 1 is strict, row 2 only equal; a(1,2) = 0 unlike a(2,1).
// Gauss-Seidel's matrix is 0 (no entry above the diagonal), and its first sweep, from x = 0, is
// the forward substitution, whose values of about i * 1e-308 change nothing by 1e-6: one sweep.
// Jacobi's matrix is a nilpotent Jordan block of 101, whose radius Arnoldi does not pin down; its
// line is not compared.
const std::string HUGE_BIDIAGONAL_ANALYSIS =
    "Analysis:\n"
    "Entries not finite: none\n"
    "Zero on the diagonal: none\n"
    "Diagonal dominance by rows: weak, row 2 not strict: convergence is not implied\n"
    "Symmetric: no, row 1 column 2 differs from its mirror entry\n" +
    DEFAULT_PRECISION_LINE +
    zeroRadiusLine("Gauss\u2013Seidel", "1 sweep forecast, within the limit of 100") +
    "Best \u03c9: 1.000000e+00, spectral radius 0.000000e+00\n" +
    zeroRadiusLine("SOR at the best \u03c9", "1 sweep forecast, within the limit of 100");

// x(i) = i * 1e-308, the forward substitution of 1e308 x(i) - 1e308 x(i-1) = 1.
std::string hugeBidiagonalSolution(int n)
{
    std::string line;
    for (int i = 1; i <= n; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6e, ", i * 1e-308);
        line += text;
    }
    return line + "\n";
}

// A diagonal of 1e-310 with 1 below it: row 2 fails dominance. Jacobi's matrix has entries of
// -1e310, which overflow: no radius. Gauss-Seidel's matrix is 0, but its first sweep's
// 1 / 1e-310 overflows, so nothing is forecast and the run at omega = 1 fails.
std::string subnormalAnalysis(bool gaussSeidelFound)
{
    std::string text = "Analysis:\n"
                       "Entries not finite: none\n"
                       "Zero on the diagonal: none\n"
                       "Diagonal dominance by rows: none, row 2 fails: convergence is not implied\n"
                       "Symmetric: no, row 1 column 2 differs from its mirror entry\n" +
                       DEFAULT_PRECISION_LINE +
                       "Jacobi: spectral radius not found (the eigenvalues did not settle)\n";
    if (!gaussSeidelFound)
        return text + "Gauss\u2013Seidel: spectral radius not found (the eigenvalues did not "
                      "settle)\n";
    return text + zeroRadiusLine("Gauss\u2013Seidel", "no sweeps forecast") +
           "Best \u03c9: 1.000000e+00, spectral radius 0.000000e+00\n" +
           zeroRadiusLine("SOR at the best \u03c9", "no sweeps forecast");
}

const std::string OVERFLOWED_RUN = CHOSEN_AT_ONE + "Failed to run the algorithm!\n"
                                                   "The iteration produced a value that is not a "
                                                   "finite number\n";

const std::string NO_FACTOR = "Failed to choose the factor \u03c9: the analysis finds none on this "
                              "system (--analyze says why)\n";

struct BreakdownCase {
    const char* name;
    std::string text;
    std::string suffix;
    std::string loadErr;   // what loading writes on standard error before either run
    std::string analysis;  // --analyze --quiet's standard output
    const char* unchecked; // the start of a line of it that is left out of the comparison
    std::string runOut;    // --method=sor --omega=auto --precision=1e-6 --quiet
    std::string runErr;
    int runStatus;
};

class EigenBreakdown : public testing::TestWithParam<BreakdownCase> {};

std::string withoutLineStarting(const std::string& text, const char* start)
{
    if (start == nullptr)
        return text;
    const std::size_t at = text.find(std::string("\n") + start);
    if (at == std::string::npos)
        return text;
    const std::size_t end = text.find('\n', at + 1);
    return text.substr(0, at + 1) + (end == std::string::npos ? "" : text.substr(end + 1));
}

TEST_P(EigenBreakdown, IsARadiusNotFoundNeverAnAbort)
{
    const BreakdownCase& c = GetParam();
    const TempFile system(c.text, c.suffix);
    const RunResult analysis = runItersolve({"--analyze", "--quiet", system.path()}, "");
    EXPECT_EQ(analysis.killedBy, 0);
    // The condition number is not what these systems test (they break the eigen-methods).
    EXPECT_EQ(
        withoutLineStarting(withoutLineStarting(analysis.out, "Condition number: "), c.unchecked),
        withoutLineStarting(c.analysis, "Condition number: "))
        << analysis.out;
    EXPECT_EQ(analysis.err, c.loadErr);
    EXPECT_EQ(analysis.status, 0);

    const RunResult run = runItersolve(
        {"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", system.path()}, "");
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_EQ(run.out, c.runOut);
    EXPECT_EQ(run.err, c.loadErr + c.runErr);
    EXPECT_EQ(run.status, c.runStatus);
}

const auto subnormal = lowerBidiagonal([](int) { return std::string("1e-310"); }, "1");

INSTANTIATE_TEST_SUITE_P(
    Analysis, EigenBreakdown,
    testing::Values(
        BreakdownCase{"DiagonalOf101", plainSystem(101, identity), ".txt", "", IDENTITY_ANALYSIS,
                      nullptr, onesLine(101), CHOSEN_AT_ONE, 0},
        BreakdownCase{"DiagonalOf300", plainSystem(300, identity), ".txt", "", IDENTITY_ANALYSIS,
                      nullptr, onesLine(300), CHOSEN_AT_ONE, 0},
        BreakdownCase{"MarketDiagonalOf101", marketSystem(101, identity), ".mtx",
                      MADE_UP_RIGHT_SIDE, IDENTITY_ANALYSIS, nullptr, onesLine(101), CHOSEN_AT_ONE,
                      0},
        BreakdownCase{
            "HugeBidiagonalOf101",
            plainSystem(101, lowerBidiagonal([](int) { return std::string("1e308"); }, "-1e308")),
            ".txt", "", HUGE_BIDIAGONAL_ANALYSIS, "Jacobi: ", hugeBidiagonalSolution(101),
            CHOSEN_AT_ONE, 0},
        BreakdownCase{
            "HugeBidiagonalOfAlternatingSignsOf101",
            plainSystem(101, lowerBidiagonal(
                                 [](int i) { return std::string(i % 2 == 0 ? "1e308" : "-1e308"); },
                                 "1e308")),
            ".txt", "", HUGE_BIDIAGONAL_ANALYSIS, "Jacobi: ",
            // x(1) = 1e-308 (subnormal); then 1 - 1e308 x(1) is a rounding error of 1.1e-16,
            // which over -1e308 is below the least subnormal: x(2) = 0, and x(3) = 1e-308 again.
            [] {
                std::string line;
                for (int i = 0; i < 101; ++i)
                    line += i % 2 == 0 ? "1.000000e-308, " : "0.000000e+00, ";
                return line + "\n";
            }(),
            CHOSEN_AT_ONE, 0},
        BreakdownCase{"SubnormalDiagonalOf150", plainSystem(150, subnormal), ".txt", "",
                      subnormalAnalysis(true), nullptr, "", OVERFLOWED_RUN, 100},
        BreakdownCase{"SubnormalDiagonalOf501", plainSystem(501, subnormal), ".txt", "",
                      subnormalAnalysis(true), nullptr, "", OVERFLOWED_RUN, 100},
        // Past 501 equations no matrix is formed, so Gauss-Seidel's radius is Arnoldi's or none.
        BreakdownCase{"MarketSubnormalDiagonalOf502", marketSystem(502, subnormal), ".mtx",
                      MADE_UP_RIGHT_SIDE, subnormalAnalysis(false), nullptr, "", NO_FACTOR, 100}),
    case_names::byName);

// The plain system file of the tridiagonal (lower, diagonal, upper) of n equations, b all ones.
std::string tridiagonalSystem(int n, double lower, double diagonal, double upper)
{
    std::string text;
    char number[32];
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j) {
            const double a = j == k ? diagonal : j == k - 1 ? lower : j == k + 1 ? upper : 0.0;
            std::snprintf(number, sizeof number, "%.17g ", a);
            text += number;
        }
        text += "1\n";
    }
    return text;
}

// The line of the analysis that begins with `title`, or "".
std::string lineOf(const std::string& out, const std::string& title)
{
    const std::size_t start = out.find("\n" + title);
    return start == std::string::npos
               ? ""
               : out.substr(start + 1, out.find('\n', start + 1) - start - 1);
}

// Matrices far from normal, whose rounded matrix's eigenvalues say Jacobi diverges (radii of
// 1e1 to 1e6) while its iterates converge: upwind convection-diffusion (true radius
// sqrt(1 - 0.95^2) cos(pi/201) = 0.31), a nilpotent I - 0.5 S and I - 0.9 S - 1e-3 S' (true
// radius 0.06). The analysis says the radius does not decide, and the run converges; a
// tridiagonal whose Jacobi truly diverges (radius 2 cos(pi/151)) is still called divergent.
TEST(Analysis, FarFromNormalTheSweepsDecide)
{
    const struct {
        const char* name;
        std::string text;
        bool converges;
    } cases[] = {
        {"upwind", tridiagonalSystem(200, -1.95, 2, -0.05), true},
        {"nilpotent", tridiagonalSystem(150, 0, 1, -0.5), true},
        {"shifted", tridiagonalSystem(101, -1e-3, 1, -0.9), true},
        {"diverging", tridiagonalSystem(150, -1, 1, -1), false},
    };
    for (const auto& c : cases) {
        const TempFile system(c.text);
        const RunResult analysis = runItersolve({"--analyze", "--quiet", system.path()}, "");
        ASSERT_EQ(analysis.status, 0) << c.name;
        const std::string jacobi = lineOf(analysis.out, "Jacobi: spectral radius ");
        if (c.converges) {
            EXPECT_NE(jacobi.find(" by its eigenvalues, but the matrix is far from normal: over "),
                      std::string::npos)
                << c.name << ": " << jacobi;
            EXPECT_TRUE(jacobi.ends_with(" of itself, so the radius does not decide: it converges"))
                << c.name << ": " << jacobi;
        } else {
            EXPECT_TRUE(jacobi.ends_with(", diverges")) << c.name << ": " << jacobi;
        }
        const RunResult run = runItersolve(
            {"--method=jacobi", "--precision=1e-6", "--max-sweeps=2000", "--quiet", system.path()},
            "");
        EXPECT_EQ(run.status, c.converges ? 0 : 100) << c.name;
    }
}

// The circulant tridiag(-1, 2, -1) with its corners, of 101 equations: singular, (1, ..., 1) in
// its null space, so every method's radius is 1 (an eigenvalue of each matrix) and Young's
// factor 2 / (1 + sqrt(1 - 1)) would be 2: none is offered, and --omega=auto has none to take.
TEST(Analysis, NoYoungFactorWhereGaussSeidelIsNotClearlyBelowOne)
{
    const int n = 101;
    const TempFile system(plainSystem(n,
                                      [](int i, int j) {
                                          return i == j ? std::string("2")
                                                 : (j == (i + 1) % n || i == (j + 1) % n)
                                                     ? std::string("-1")
                                                     : std::string("0");
                                      }),
                          ".txt");
    const RunResult run = runItersolve({"--analyze", "--quiet", system.path()}, "");
    EXPECT_TRUE(run.out.ends_with(
        "Jacobi: spectral radius 1.000000e+00, diverges\n"
        "Gauss\u2013Seidel: spectral radius 1.000000e+00, diverges\n"
        "Best \u03c9: none found, Gauss\u2013Seidel's spectral radius not clearly below 1 for "
        "Young's formula\n"))
        << run.out;
    EXPECT_EQ(run.out.find("SOR"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    expectRun(
        runItersolve({"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", system.path()},
                     ""),
        "",
        "Failed to choose the factor \u03c9: the analysis finds none on this system "
        "(--analyze says why)\n",
        100);
}

// tridiag(-1, 4, -1) of 600 equations in Matrix Market rows: Gauss-Seidel's radius is
// cos^2(pi / 601) / 4 = 0.2499932 (Arnoldi found none) and --omega=auto takes Young's
// 2 / (1 + sqrt(1 - 0.2499932)) = 1.071795, whose radius is 0.071795.
TEST(Analysis, YoungsFactorPastTheDenseSizeOnATridiagonal)
{
    const auto tridiagonal = [](int i, int j) {
        return i == j ? std::string("4") : std::abs(i - j) == 1 ? std::string("-1") : "0";
    };
    const TempFile system(marketSystem(600, tridiagonal), ".mtx");
    const RunResult run = runItersolve({"--analyze", "--quiet", system.path()}, "");
    EXPECT_NE(run.out.find("Jacobi: spectral radius 4.999932e-01, converges"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 2.499932e-01, converges"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Best \u03c9: 1.071795e+00, spectral radius 7.179450e-02 (Young's "
                           "\u03c9 from Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 for its "
                           "radius: exact, the matrix consistently ordered)\n"),
              std::string::npos)
        << run.out;
    const RunResult chosen = runItersolve(
        {"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", system.path()}, "");
    EXPECT_EQ(chosen.err, MADE_UP_RIGHT_SIDE + "SOR at \u03c9 = 1.071795e+00, chosen by the "
                                               "analysis (spectral radius 7.179450e-02)\n");
    EXPECT_EQ(chosen.status, 0);
}

// The upwind convection-diffusion matrix tridiag(-1.95, 2, -0.05) of 600 equations, far from
// normal: its Jacobi matrix is diagonally similar to the symmetric tridiag(c, 0, c) with
// c = sqrt(1.95 * 0.05) / 2, so Jacobi's radius is sqrt(1 - 0.95^2) cos(pi / 601) = 0.3122456,
// Gauss-Seidel's its square and Young's factor the best one (Arnoldi found neither radius, or a
// wrong one). The sweeps are a plain loop's from x = 0 with b = A (1, ..., 1): 679, 41 and 5;
// Jacobi's radius alone would say 24, which the changes themselves overrule.
TEST(Analysis, ExactRadiiOfAnUpwindConvectionPastTheDenseSize)
{
    const auto upwind = [](int i, int j) {
        return i == j       ? std::string("2")
               : i == j + 1 ? std::string("-1.95")
               : j == i + 1 ? std::string("-0.05")
                            : "0";
    };
    const TempFile system(marketSystem(600, upwind), ".mtx");
    const RunResult run = runItersolve({"--analyze", "--quiet", system.path()}, "");
    EXPECT_TRUE(run.out.ends_with(
        DEFAULT_PRECISION_LINE +
        "Jacobi: spectral radius 3.122456e-01, converges, 5.055036e-01 digits a sweep, 679 "
        "sweeps forecast, beyond the limit of 100\n"
        "Gauss\u2013Seidel: spectral radius 9.749734e-02, converges, 1.011007e+00 digits a "
        "sweep, 41 sweeps forecast, within the limit of 100\n"
        "Best \u03c9: 1.025640e+00, spectral radius 2.564029e-02 (Young's \u03c9 from "
        "Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 for its radius: exact, the matrix "
        "consistently ordered)\n"
        "SOR at the best \u03c9: spectral radius 2.564029e-02, converges, 1.591077e+00 digits a "
        "sweep, 5 sweeps forecast, within the limit of 100\n"))
        << run.out;
    EXPECT_EQ(run.status, 0);
    const RunResult chosen = runItersolve(
        {"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", system.path()}, "");
    EXPECT_EQ(chosen.err, MADE_UP_RIGHT_SIDE + "SOR at \u03c9 = 1.025640e+00, chosen by the "
                                               "analysis (spectral radius 2.564029e-02)\n");
    EXPECT_EQ(chosen.status, 0);
}

TEST(Analysis, CommandLinesThatCannotRun)
{
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--omega=auto", "--method=1", PLAIN_2X2},
         "--omega goes with --method=sor or --method=ssor only"},
        {{"--omega=auto", PLAIN_2X2}, "--omega goes with --method=sor or --method=ssor only"},
        {{"--analyze", "--plot=p.svg", PLAIN_2X2},
         "--plot draws a run: with --analyze, give --method as well"},
        {{"--analyze", "--method=0", "--report=r.csv", PLAIN_2X2},
         "a CSV report holds the analysis or the run: with --analyze and --method, name a .json "
         "report"},
        {{"--analyze", PLAIN_2X2, "--analyze"}, "option '--analyze' given more than once"},
    };
    for (const auto& c : cases)
        expectRun(runItersolve(c.arguments, ""), "", "itersolve: " + c.problem + "\n" + hint, 2);
}

} // namespace

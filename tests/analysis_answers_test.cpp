// The analysis through the real binary: alone, before a run, as a report, the run's factor
// chosen by it, and the command lines that cannot be run.
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace itersolve;

namespace {

// The part of the analysis that depends on the matrix alone. It holds no number that --digits or
// --precision could change, so tests with different options can share it.
const std::string ANALYSIS_2X2 =
    "Analysis:\n"
    "Entries not finite: none\n"
    "Zero on the diagonal: none\n"
    "Diagonal dominance by rows: strict: Jacobi and Gauss\u2013Seidel converge\n"
    "Symmetric: yes\n"
    "Positive definite: yes: Gauss\u2013Seidel and SOR converge for every 0 < \u03c9 < 2\n";

// The figures hang together: Gauss–Seidel's radius is the square of Jacobi's (0.2886751 squared is
// 0.0833333), the best factor is 2 / (1 + sqrt(1 - 0.0833333)) = 1.021749, and SOR's radius there
// is that factor less 1. Digits a sweep are -log10 of the radius. Only the precision line is a
// parameter, but the sweep counts hold for 1e-6: a test with another precision must check its
// forecasts separately.
std::string forecastsOf2x2(const std::string& precisionLine)
{
    return precisionLine +
           "Jacobi: spectral radius 2.886751e-01, converges, 5.395906e-01 digits a sweep, 12 "
           "sweeps forecast, within the limit of 100\n"
           "Gauss\u2013Seidel: spectral radius 8.333333e-02, converges, 1.079181e+00 digits a "
           "sweep, 7 sweeps forecast, within the limit of 100\n"
           "Best \u03c9: 1.021749e+00, spectral radius 2.174949e-02\n"
           "SOR at the best \u03c9: spectral radius 2.174949e-02, converges, 1.662551e+00 digits "
           "a sweep, 6 sweeps forecast, within the limit of 100\n";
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
    // In row 2 the diagonal and the sum of the other entries are both 0, so dominance holds with
    // equality and is weak rather than absent. The zero pivot rules out every forecast, and the
    // exact comparison proves that none is printed.
    const TempFile zero("1 0 1\n0 0 1\n", ".txt");
    expectRun(runItersolve({"--analyze", "--quiet", zero.path()}, ""),
              "Analysis:\n"
              "Entries not finite: none\n"
              "Zero on the diagonal: row 2: Jacobi and Gauss\u2013Seidel cannot start, nor SOR\n"
              "Diagonal dominance by rows: weak, row 2 not strict: convergence is not implied\n"
              "Symmetric: yes\n"
              "Positive definite: no: convergence is not implied\n",
              "", 0);
    // An entry that is not finite ends the analysis at its first finding: not even the diagonal is
    // reported.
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
    // A finding that does not apply is null in JSON; the CSV report below leaves its value empty.
    EXPECT_TRUE(report.starts_with("{\n  \"equations\": 2,\n  \"not_finite_row\": null,\n"))
        << report;
    // The report gives the doubles in full, whatever the text output rounds to: here
    // 1.0217494940999805 against 1.021749e+00.
    EXPECT_NE(
        report.find("    {\n      \"method\": \"sor\",\n      \"omega\": "
                    "1.0217494940999805,\n      \"spectral_radius\": 0.021749494099980504,\n"),
        std::string::npos)
        << report;
    EXPECT_TRUE(report.ends_with("      \"within_limit\": true\n    }\n  ]\n}\n")) << report;

    const TempFile csv("", ".csv");
    EXPECT_EQ(
        runItersolve({"--analyze", "--quiet", "--report=" + csv.path(), PLAIN_2X2}, "").status, 0);
    const std::string rows = contentsOf(csv.path());
    EXPECT_TRUE(rows.starts_with("name,value\nequations,2\nnot_finite_row,\n")) << rows;
    // CSV has no nesting, so the method's name becomes a prefix of the key. The 12 is the same
    // forecast as in the text.
    EXPECT_NE(rows.find("\njacobi.sweeps_forecast,12\n"), std::string::npos) << rows;
    EXPECT_TRUE(rows.ends_with("\nsor.within_limit,true\n")) << rows;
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

// The model problem on a 12 x 12 grid: past the size decomposed whole, so Jacobi's and
// Gauss-Seidel's radii come from Arnoldi, and every digit (which a counterpart build on another
// processor must give as well).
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
    // For this grid Jacobi's radius is cos(pi / 13), about 0.970942, and Gauss–Seidel's is its
    // square, about 0.942728. The last of the 17 digits come from rounding, so even a reordered
    // sum in the computation can fail this test.
    EXPECT_NE(run.out.find("Jacobi: spectral radius 9.7094181742605135e-01, converges"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Gauss\u2013Seidel: spectral radius 9.4272801282660279e-01, converges"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Best \u03c9: 1.6137938522303175e+00"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    // Text and report must agree on the same double, though they write it differently.
    EXPECT_NE(contentsOf(json.path()).find("\"best_omega\": 1.6137938522303175,"),
              std::string::npos);
}

TEST(Analysis, CommandLinesThatCannotRun)
{
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    // Each case gives only the part of the message that is its own; the program's name and the
    // hint are added in the loop.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--omega=auto", "--method=1", PLAIN_2X2}, "--omega goes with --method=sor only"},
        {{"--omega=auto", PLAIN_2X2}, "--omega goes with --method=sor only"},
        {{"--analyze", "--plot=p.svg", PLAIN_2X2},
         "--plot draws a run: with --analyze, give --method as well"},
        {{"--analyze", "--method=0", "--report=r.csv", PLAIN_2X2},
         "a CSV report holds the analysis or the run: with --analyze and --method, name a .json "
         "report"},
        {{"--analyze", PLAIN_2X2, "--analyze"}, "option '--analyze' given more than once"},
    };
    // Status 2 and an empty output show that the command line was refused before anything was
    // shown or solved, although PLAIN_2X2 itself can be read.
    for (const auto& c : cases)
        expectRun(runItersolve(c.arguments, ""), "", "itersolve: " + c.problem + "\n" + hint, 2);
}

} // namespace

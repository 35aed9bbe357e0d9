// The methods past the menu through the real binary: weighted Jacobi and symmetric SOR run the
// plain loops' sweeps to their results, conjugate gradients solve a symmetric positive definite
// system and refuse any other matrix with the reason, BiCGStab solves one that is not symmetric,
// and each method's options are checked.
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

const std::string POISSON = examplePath("poisson_10.txt");
const std::string POISSON_SOLUTION = "5.000000e+00, 9.000000e+00, 1.200000e+01, 1.400000e+01, "
                                     "1.500000e+01, 1.500000e+01, 1.400000e+01, 1.200000e+01, "
                                     "9.000000e+00, 5.000000e+00, \n";
const std::string HINT = "Try 'itersolve --help' for more information.\n";

using Sweep = std::function<void(const Matrix&, const Vector&, const Vector&, Vector&)>;

// The plain loop's sweeps from the file's guess until no value changes by more than the
// precision: every iterate's line and the result's.
std::string plainRun(const std::string& path, const Sweep& sweep, double precision)
{
    Matrix A;
    Vector b;
    Vector x;
    EXPECT_TRUE(load(path.c_str(), A, b, x, CapturedConsole("").console()));
    OutputCapture lines;
    Vector prev = x;
    for (int s = 0; s < 100; ++s) {
        Vector cur{std::vector<double>(prev.data.size())};
        sweep(A, b, prev, cur);
        referencePrintVector(cur, lines.stream());
        double change = 0;
        for (int k = 0; k < cur.n(); ++k)
            change = std::fmax(change, std::fabs(cur.data[k] - prev.data[k]));
        prev = std::move(cur);
        if (!(change > precision))
            break;
    }
    std::fputs("Result:\n", lines.stream());
    referencePrintVector(prev, lines.stream());
    return lines.text();
}

// After the shown system: every iterate, the result, the closing line.
std::string afterTheShownSystem(const std::string& out)
{
    const std::size_t start = out.find("Vector x:\n");
    return start == std::string::npos ? out : out.substr(out.find('\n', start + 10) + 1);
}

TEST(Methods, WeightedJacobiRunsThePlainLoopsSweeps)
{
    const RunResult run = runItersolve(
        {"--method=weighted-jacobi", "--weight=0.8", "--precision=1e-8", PLAIN_2X2}, "");
    const Sweep sweep = [](const Matrix& A, const Vector& b, const Vector& prev, Vector& cur) {
        referenceSweepWeightedJacobi(A, b, prev, cur, 0.8);
    };
    EXPECT_EQ(afterTheShownSystem(run.out), plainRun(PLAIN_2X2, sweep, 1e-8) + CLOSING_0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Methods, SymmetricSorRunsThePlainLoopsSweeps)
{
    const RunResult run =
        runItersolve({"--method=ssor", "--omega=1.5", "--precision=1e-9", POISSON}, "");
    const Sweep sweep = [](const Matrix& A, const Vector& b, const Vector& prev, Vector& cur) {
        referenceSweepSsor(A, b, prev, cur, 1.5);
    };
    const std::string expected = plainRun(POISSON, sweep, 1e-9);
    EXPECT_EQ(afterTheShownSystem(run.out), expected + CLOSING_0);
    EXPECT_NE(expected.find("Result:\n" + POISSON_SOLUTION), std::string::npos);
    EXPECT_EQ(run.status, 0);
}

// The 10-equation Poisson system has five distinct eigenvalue pairs that its right side meets:
// conjugate gradients reach its solution in five steps and change nothing in the sixth.
TEST(Methods, ConjugateGradientsSolveASymmetricPositiveDefiniteSystem)
{
    const RunResult run =
        runItersolve({"--method=cg", "--precision=1e-10", "--quiet", POISSON}, "");
    EXPECT_EQ(run.out, POISSON_SOLUTION);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const RunResult shown = runItersolve({"--method=cg", "--precision=1e-10", POISSON}, "");
    EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 1 + 1 + 10 + 4 + 6 + 2 + 2)
        << "the shown system, six iterates, the result and the closing line";
    const RunResult sparse = runItersolve(
        {"--method=cg", "--precision=1e-10", "--quiet", examplePath("model_25x25.mtx")}, "");
    std::string ones;
    for (int k = 0; k < 625; ++k)
        ones += "1.000000e+00, ";
    EXPECT_EQ(sparse.out, ones + "\n");
    EXPECT_EQ(sparse.status, 0);
}

// Preconditioned by SSOR, the run reaches the solution too; the report and the picture's title
// name the preconditioner and its factor.
TEST(Methods, ConjugateGradientsPreconditionedSayBy)
{
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run =
        runItersolve({"--method=cg", "--precondition=ssor", "--omega=1.5", "--precision=1e-10",
                      "--quiet", "--report", report.path(), "--plot", picture.path(), POISSON},
                     "");
    EXPECT_EQ(run.out, POISSON_SOLUTION);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contentsOf(report.path())
                    .starts_with("{\n  \"method\": \"cg\",\n  \"preconditioner\": \"ssor\",\n  "
                                 "\"omega\": 1.5,\n"));
    EXPECT_NE(
        contentsOf(picture.path())
            .find(">conjugate gradients, preconditioned by SSOR (\u03c9 = 1.5), 10 equations: "),
        std::string::npos);
}

TEST(Methods, ConjugateGradientsRefuseAMatrixNotSymmetricPositiveDefinite)
{
    const TempFile indefinite("1 2 1\n2 1 1\n");
    const struct {
        std::string path;
        std::string reason;
    } refused[] = {
        {examplePath("gauss_seidel_only.txt"), "row 1 column 2 differs from its mirror entry"},
        {indefinite.path(), "its Cholesky factorisation fails"},
    };
    for (const auto& [path, reason] : refused) {
        const RunResult run =
            runItersolve({"--method=cg", "--precision=1e-6", "--quiet", path}, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Failed to run the algorithm!\nThe method cg needs a symmetric "
                           "positive definite matrix: " +
                               reason + "\n");
        EXPECT_EQ(run.status, 100);
    }
}

// The system that Jacobi does not solve and conjugate gradients refuse (not symmetric), whose
// solution is (1, 1, 1): BiCGStab reaches it plain and under each preconditioner, and the
// report and the picture's title name the method and its preconditioner.
TEST(Methods, BicgstabSolvesASystemNotSymmetric)
{
    const std::vector<std::string> preconditioners[] = {
        {},
        {"--precondition=none"},
        {"--precondition=jacobi"},
        {"--precondition=weighted-jacobi", "--weight=0.8"},
        {"--precondition=ssor", "--omega=1.1"}};
    for (const std::vector<std::string>& preconditioner : preconditioners) {
        std::vector<std::string> words = {"--method=bicgstab", "--precision=1e-10", "--quiet",
                                          examplePath("gauss_seidel_only.txt")};
        words.insert(words.begin() + 1, preconditioner.begin(), preconditioner.end());
        const RunResult run = runItersolve(words, "");
        EXPECT_EQ(run.out, "1.000000e+00, 1.000000e+00, 1.000000e+00, \n") << words[1];
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run = runItersolve({"--method=bicgstab", "--precondition=ssor", "--omega=1.5",
                                        "--precision=1e-10", "--quiet", "--report", report.path(),
                                        "--plot", picture.path(), POISSON},
                                       "");
    EXPECT_EQ(run.out, POISSON_SOLUTION);
    EXPECT_TRUE(contentsOf(report.path())
                    .starts_with("{\n  \"method\": \"bicgstab\",\n  \"preconditioner\": "
                                 "\"ssor\",\n  \"omega\": 1.5,\n"));
    EXPECT_NE(contentsOf(picture.path())
                  .find(">BiCGStab, preconditioned by SSOR (\u03c9 = 1.5), 10 equations: "),
              std::string::npos);
}

// A rotation: r0·A r0 = 0, so BiCGStab breaks down before its first step. The run's picture and
// report have no sweep to show and say so (a picture of no sweep took the first of none).
TEST(Methods, BicgstabBreaksDownBeforeItsFirstStepWithAPictureAndAReport)
{
    const TempFile rotation("0 1 1\n-1 0 0\n");
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run =
        runItersolve({"--method=bicgstab", "--precision=1e-6", "--quiet", "--report", report.path(),
                      "--plot", picture.path(), rotation.path()},
                     "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Failed to run the algorithm!\nThe method broke down after 0 sweeps\n");
    EXPECT_EQ(run.status, 100);
    EXPECT_NE(contentsOf(report.path()).find("\"reason\": \"breakdown\""), std::string::npos);
    const std::string svg = contentsOf(picture.path());
    EXPECT_NE(svg.find(">BiCGStab, 2 equations: the method broke down after 0 sweeps<"),
              std::string::npos)
        << svg;
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(Methods, TheirOptionsGoWithThem)
{
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } wrong[] = {
        {{"--method=jacobi", "--weight=0.5"}, "--weight goes with --method=weighted-jacobi only"},
        {{"--method=weighted-jacobi"},
         "the method weighted-jacobi needs its weight: --weight=W, 0 < W < 2"},
        {{"--method=weighted-jacobi", "--weight=2"},
         "the weight must be a number between 0 and 2, both excluded: '2'"},
        {{"--method=ssor"}, "the method ssor needs its factor: --omega=W, 0 < W < 2"},
        {{"--method=ssor", "--omega=auto"},
         "the factor must be a number between 0 and 2, both excluded: 'auto'"},
        {{"--method=cg", "--omega=1.5"}, "--omega goes with --method=sor or --method=ssor only"},
        {{"--method=cg", "--until=error"},
         "--until=error estimates the error of a stationary method, which cg is not"},
        {{"--method=bicgstab", "--until=error"},
         "--until=error estimates the error of a stationary method, which bicgstab is not"},
        {{"--method=bicgstab", "--weight=0.5"}, "--weight goes with --method=weighted-jacobi only"},
        {{"--method=sor", "--omega=1.5", "--precondition=jacobi"},
         "--precondition goes with --method=cg or --method=bicgstab only"},
        {{"--method=bicgstab", "--precondition=sor", "--omega=1.5"},
         "the preconditioner must be one of none, jacobi, weighted-jacobi, ssor, amg: 'sor'"},
        {{"--method=cg", "--precondition=gauss-seidel"},
         "the preconditioner must be one of none, jacobi, weighted-jacobi, ssor, amg: "
         "'gauss-seidel'"},
        {{"--method=cg", "--precondition=ssor"},
         "the preconditioner ssor needs its factor: --omega=W, 0 < W < 2"},
        {{"--method=cg", "--over=jacobi"}, "--over goes with --method=chebyshev only"},
        {{"--method=chebyshev", "--over=gauss-seidel"},
         "the iteration accelerated must be one of jacobi, ssor: 'gauss-seidel'"},
        {{"--method=chebyshev", "--over=ssor"},
         "the iteration ssor needs its factor: --omega=W, 0 < W < 2"},
        {{"--method=chebyshev", "--omega=1.5"},
         "--omega goes with --method=sor or --method=ssor only"},
        {{"--method=chebyshev", "--until=error"},
         "--until=error estimates the error of a stationary method, which chebyshev is not"},
    };
    for (const auto& [arguments, problem] : wrong) {
        std::vector<std::string> words = arguments;
        words.push_back(PLAIN_2X2);
        const RunResult run = runItersolve(words, "");
        EXPECT_EQ(run.err, "itersolve: " + problem + "\n" + HINT) << arguments.front();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 2);
    }
}

// Chebyshev's semi-iteration says which interval it took, on standard error, in the report and in
// the picture's title, and reaches the solution (1/11, 7/11) of the 2 x 2 example; over Jacobi
// the matrix is consistently ordered, its interval [-1/sqrt(12), 1/sqrt(12)], the rate
// sigma / (1 + sqrt(1 - sigma^2)) = 0.1474768 a step.
TEST(Methods, ChebyshevSaysItsInterval)
{
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run =
        runItersolve({"--method=chebyshev", "--precision=1e-10", "--quiet", "--report",
                      report.path(), "--plot", picture.path(), PLAIN_2X2},
                     "");
    EXPECT_EQ(run.out, "9.090909e-02, 6.363636e-01, \n");
    EXPECT_EQ(run.err, "Chebyshev over Jacobi: eigenvalues in [-2.886751e-01, 2.886751e-01] (by "
                       "Lanczos, symmetric about 0: the matrix is consistently ordered), "
                       "1.474768e-01 a step asymptotically\n");
    EXPECT_EQ(run.status, 0);
    const std::string json = contentsOf(report.path());
    EXPECT_TRUE(json.starts_with("{\n  \"method\": \"chebyshev\",\n  \"over\": \"jacobi\",\n  "
                                 "\"eigenvalues_from\": -0.2886751345948"))
        << json.substr(0, 200);
    EXPECT_NE(json.find("\"eigenvalues_symmetric\": true,\n"), std::string::npos);
    EXPECT_NE(contentsOf(picture.path())
                  .find(">Chebyshev over Jacobi, eigenvalues in [-0.2887, 0.2887], 2 equations: "),
              std::string::npos);
}

// Over SSOR the interval lies in [0, 1); --omega=auto takes over-relaxation's best factor and
// says so. On the 10-equation Poisson system both reach the solution.
TEST(Methods, ChebyshevOverSsor)
{
    const RunResult given = runItersolve({"--method=chebyshev", "--over=ssor", "--omega=1.5",
                                          "--precision=1e-10", "--quiet", POISSON},
                                         "");
    EXPECT_EQ(given.out, POISSON_SOLUTION);
    EXPECT_TRUE(given.err.starts_with("Chebyshev over SSOR (\u03c9 = 1.500000e+00): eigenvalues "
                                      "in [2.08661"))
        << given.err;
    EXPECT_EQ(given.status, 0);
    const RunResult chosen = runItersolve({"--method=chebyshev", "--over=ssor", "--omega=auto",
                                           "--precision=1e-10", "--quiet", POISSON},
                                          "");
    EXPECT_EQ(chosen.out, POISSON_SOLUTION);
    EXPECT_TRUE(chosen.err.starts_with("SSOR at \u03c9 = 1.560388e+00, SOR's best factor chosen "
                                       "by the analysis (SOR's spectral radius 5.603879e-01)\n"
                                       "Chebyshev over SSOR (\u03c9 = 1.560388e+00): "))
        << chosen.err;
    EXPECT_EQ(chosen.status, 0);
}

// Where the analysis cannot give real bounds the run is refused before the first step, with the
// reason. [[1, 2], [2, 1]] is symmetric with a positive diagonal but indefinite: Jacobi's matrix
// has the eigenvalues -2 and 2, SSOR's at omega = 1 (P = [[1, 2], [2, 5]], det(A - l P) =
// (l + 3)(l - 1)) the eigenvalues 4 and 0.
TEST(Methods, ChebyshevRefusesAMatrixWithoutRealBounds)
{
    const TempFile indefinite("1 2 1\n2 1 1\n");
    const TempFile twoSigns("4 1 1\n1 -3 2\n");
    const TempFile zero("4 1 1\n1 0 2\n");
    const struct {
        std::string path;
        std::vector<std::string> over;
        std::string reason;
    } refused[] = {
        {examplePath("gauss_seidel_only.txt"), {}, "row 1 column 2 differs from its mirror entry"},
        {twoSigns.path(), {}, "its diagonal is not of one sign"},
        {zero.path(), {}, "row 2 has a zero on the diagonal"},
        {indefinite.path(),
         {},
         "Jacobi's iteration matrix has the eigenvalue 2.000000e+00, not below 1: A is not "
         "definite"},
        {indefinite.path(),
         {"--over=ssor", "--omega=1"},
         "SSOR's iteration matrix has the eigenvalue 4.000000e+00, not below 1: A is not "
         "definite"},
    };
    for (const auto& [path, over, reason] : refused) {
        std::vector<std::string> words{"--method=chebyshev", "--precision=1e-6", "--quiet"};
        words.insert(words.end(), over.begin(), over.end());
        words.push_back(path);
        const RunResult run = runItersolve(words, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Failed to run the algorithm!\nThe method chebyshev needs real bounds "
                           "of its iteration's eigenvalues: " +
                               reason + "\n");
        EXPECT_EQ(run.status, 100);
    }
}

// With --analyze the analysis ends with Chebyshev's line and its forecast: on the 25 x 25 model
// problem rho = cos(pi / 26), the rate rho / (1 + sqrt(1 - rho^2)) = 0.8859227.
TEST(Methods, ChebyshevForecastInTheAnalysis)
{
    const RunResult run =
        runItersolve({"--analyze", "--method=chebyshev", "--precision=1e-10", "--max-sweeps=1000",
                      "--quiet", examplePath("model_25x25.mtx")},
                     "");
    EXPECT_NE(run.out.find("\nChebyshev over Jacobi: eigenvalues in [-9.927089e-01, "
                           "9.927089e-01] (by Lanczos, symmetric about 0: the matrix is "
                           "consistently ordered), 8.859227e-01 a step asymptotically, "
                           "5.260417e-02 digits a sweep, 192 sweeps forecast, within the limit of "
                           "1000\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
}

} // namespace

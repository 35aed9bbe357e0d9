// The methods past the menu through the real binary: weighted Jacobi and symmetric SOR run the
// plain loops' sweeps to their results, conjugate gradients solve a symmetric positive definite
// system and refuse any other matrix with the reason, and each method's options are checked.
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
        {{"--method=sor", "--omega=1.5", "--precondition=jacobi"},
         "--precondition goes with --method=cg only"},
        {{"--method=cg", "--precondition=gauss-seidel"},
         "the preconditioner must be one of none, jacobi, weighted-jacobi, ssor: 'gauss-seidel'"},
        {{"--method=cg", "--precondition=ssor"},
         "the preconditioner ssor needs its factor: --omega=W, 0 < W < 2"},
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

} // namespace

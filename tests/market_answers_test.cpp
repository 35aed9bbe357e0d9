// Matrix Market systems through the real binary: the shipped example past the plain layout's
// size, the notices, a bad file's diagnostic and the retry, the options' usage errors; the
// findings and the report's residuals and true errors as the dense rows and plain loops give
// them, and files that are named pipes.
#include "reading/system_loading.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace itersolve;

namespace {

const std::string MODEL = examplePath("model_25x25.mtx");
const std::string ONES_NOTICE =
    "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution is known: all ones\n";
const std::string SHOWN_MODEL =
    "Data successfully loaded\nMatrix A: 625 equations, 3025 nonzeros (shown up to 501 "
    "equations)\n";

// n values of "1.000000e+00, " on one line.
std::string onesLine(int n)
{
    std::string line;
    for (int k = 0; k < n; ++k)
        line += "1.000000e+00, ";
    return line + "\n";
}

TEST(MarketFiles, TheExampleIsSolvedToItsKnownSolution)
{
    const RunResult run = runItersolve(
        {"--method=gauss-seidel", "--precision=1e-12", "--max-sweeps=5000", "--quiet", MODEL}, "");
    EXPECT_EQ(run.out, onesLine(625));
    EXPECT_EQ(run.err, ONES_NOTICE);
    EXPECT_EQ(run.status, 0);
}

TEST(MarketFiles, ShowsItsSizeAndWritesEveryIterate)
{
    const RunResult run = runItersolve(
        {"--method=sor", "--omega=1.8", "--precision=1e-12", "--max-sweeps=2000", MODEL}, "");
    ASSERT_TRUE(run.out.starts_with(SHOWN_MODEL)) << run.out.substr(0, 200);
    EXPECT_TRUE(run.out.ends_with("Result:\n" + onesLine(625) + CLOSING_0));
    EXPECT_EQ(run.err, ONES_NOTICE);
    EXPECT_EQ(run.status, 0);
}

TEST(MarketFiles, AReportAndAPictureOfALargeSystem)
{
    const TempFile report("", ".json");
    const TempFile picture("", ".svg");
    const RunResult run =
        runItersolve({"--method=sor", "--omega=1.8", "--precision=1e-8", "--max-sweeps=2000",
                      "--quiet", "--report=" + report.path(), "--plot=" + picture.path(), MODEL},
                     "");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string json = contentsOf(report.path());
    EXPECT_NE(json.find("\"outcome\": \"precision met\""), std::string::npos);
    EXPECT_TRUE(json.ends_with("}\n"));
    EXPECT_TRUE(contentsOf(picture.path()).ends_with("</svg>\n"));
}

// Jacobi and Gauss-Seidel take 1282 and 690 sweeps to a change of 1e-6, SOR at the best factor
// 74: the radii alone forecast 1545 and 791, which the changes swept with b = 0 mend.
TEST(MarketFiles, TheAnalysisPastTheDenseSize)
{
    const RunResult run = runItersolve({"--analyze", "--quiet", MODEL}, "");
    EXPECT_EQ(
        run.out,
        "Analysis:\nEntries not finite: none\nZero on the diagonal: none\n"
        "Diagonal dominance by rows: weak, row 27 not strict: convergence is not implied\n"
        "Symmetric: yes\n"
        "Positive definite: yes: Gauss\u2013Seidel and SOR converge for every 0 < \u03c9 < 2\n"
        // np.linalg.cond(A, 1) of the same matrix: A^-1 is positive, so the estimate's second
        // step finds its largest column sum.
        "Condition number: about 3.979512e+02 (1-norm, estimated): the rounding of A and b may "
        "move x by about 4.418146e-14 of its size, so the solution is all ones only to within "
        "about 4.418146e-14\n"
        "Precision for the forecasts: 1.000000e-06 (none given), the largest change of a "
        "sweep\n"
        "Jacobi: spectral radius 9.927089e-01, converges, 3.178096e-03 digits a sweep, 1282 "
        "sweeps forecast, beyond the limit of 100\n"
        "Gauss\u2013Seidel: spectral radius 9.854709e-01, converges, 6.356192e-03 digits a "
        "sweep, 690 sweeps forecast, beyond the limit of 100\n"
        "Best \u03c9: 1.784859e+00, spectral radius 7.848590e-01 (Young's \u03c9 from "
        "Gauss\u2013Seidel's radius, and \u03c9 \u2212 1 for its radius: exact, the matrix "
        "consistently ordered)\n"
        "SOR at the best \u03c9: spectral radius 7.848590e-01, converges, 1.052083e-01 "
        "digits a sweep, 72 sweeps forecast, within the limit of 100\n"
        // κ = (1 + cos(π/26)) / (1 − cos(π/26)) for A and for D^-1 A (D = 4 I).
        "Conjugate gradients: condition number 2.733061e+02, 120 steps forecast to shrink the "
        "error by the precision, beyond the limit of 100\n"
        "Conjugate gradients, preconditioned by Jacobi: condition number 2.733061e+02, 120 "
        "steps forecast to shrink the error by the precision, beyond the limit of 100\n");
    EXPECT_EQ(run.err, ONES_NOTICE);
    EXPECT_EQ(run.status, 0);
    const RunResult chosen = runItersolve(
        {"--method=sor", "--omega=auto", "--precision=1e-6", "--max-sweeps=1000", "--quiet", MODEL},
        "");
    EXPECT_EQ(chosen.err, ONES_NOTICE + "SOR at \u03c9 = 1.784859e+00, chosen by the analysis "
                                        "(spectral radius 7.848590e-01)\n");
    EXPECT_EQ(chosen.status, 0);
}

// n equations, 4 on the diagonal, with two entries whose mirrors are zero: (2, 5), met first by
// rows, and (3, 1), whose pair (1, 3) comes first in the upper half.
std::string twoUnmirroredMarket(int n)
{
    std::string text = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " +
                       std::to_string(n) + " " + std::to_string(n + 2) + "\n2 5 1\n3 1 1\n";
    for (int k = 1; k <= n; ++k)
        text += std::to_string(k) + " " + std::to_string(k) + " 4\n";
    return text;
}

std::string twoUnmirroredPlain(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            text += i == j ? "4 " : (i == 2 && j == 5) || (i == 3 && j == 1) ? "1 " : "0 ";
        text += "1\n";
    }
    return text;
}

// The finding names the first pair of the upper half that differs, row by row, whether the rows
// are kept dense or sparse: the same line for a plain file, its Matrix Market form, and one past
// the dense size.
TEST(MarketFiles, TheSymmetryFindingIsTheSameInEitherForm)
{
    const std::string finding = "Symmetric: no, row 1 column 3 differs from its mirror entry\n";
    const TempFile plain(twoUnmirroredPlain(6), ".txt");
    const TempFile small(twoUnmirroredMarket(6), ".mtx");
    const TempFile large(twoUnmirroredMarket(LARGEST_DENSE_SYSTEM + 99), ".mtx");
    for (const std::string& path : {plain.path(), small.path(), large.path()}) {
        const RunResult run = runItersolve({"--analyze", "--quiet", path}, "");
        EXPECT_NE(run.out.find(finding), std::string::npos) << path << "\n" << run.out;
        EXPECT_EQ(run.status, 0) << path;
    }
}

// The rows of a Matrix Market file of reals, its symmetric half mirrored: row k's entries by
// column, in a plain reading of its lines.
std::vector<std::map<int, double>> rowsOfMarket(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    bool symmetric = false;
    while (std::getline(file, line) && line.starts_with("%"))
        symmetric = symmetric || line.find(" symmetric") != std::string::npos;
    int n = 0;
    std::sscanf(line.c_str(), "%d", &n);
    std::vector<std::map<int, double>> rows(static_cast<std::size_t>(n));
    int i = 0;
    int j = 0;
    double value = 0;
    while (file >> i >> j >> value) {
        rows[static_cast<std::size_t>(i - 1)][j - 1] = value;
        if (symmetric)
            rows[static_cast<std::size_t>(j - 1)][i - 1] = value;
    }
    return rows;
}

// Each sweep's residual in the report, b = A·1 and b - A·x each formed by a plain loop over the
// row's columns in order, as the dense rows are: the same bits, though the matrix is kept sparse.
TEST(MarketFiles, TheReportsResidualsAreTheRowsInColumnOrder)
{
    const std::vector<std::map<int, double>> A = rowsOfMarket(MODEL);
    ASSERT_EQ(A.size(), 625u);
    std::vector<double> b;
    for (const std::map<int, double>& row : A) {
        double sum = 0;
        for (const auto& [column, value] : row)
            sum = sum + value;
        b.push_back(sum);
    }
    const TempFile report("", ".csv");
    const RunResult run =
        runItersolve({"--method=sor", "--omega=1.8", "--precision=1e-8", "--max-sweeps=2000",
                      "--quiet", "--report=" + report.path(), MODEL},
                     "");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream rows(contentsOf(report.path()));
    std::string line;
    std::getline(rows, line); // the names of the columns
    int sweeps = 0;
    // The sweeps' rows, up to any row after them that is not a sweep's.
    while (std::getline(rows, line) && line.find_first_not_of("0123456789") == line.find(',')) {
        std::vector<std::string> fields;
        std::istringstream values(line);
        for (std::string field; std::getline(values, field, ',');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 5u + A.size()) << line.substr(0, 80);
        double largest = 0;
        for (std::size_t k = 0; k < A.size(); ++k) {
            double residual = b[k];
            for (const auto& [column, value] : A[k])
                residual = residual - value * std::strtod(fields[5 + column].c_str(), nullptr);
            largest = std::fmax(largest, std::fabs(residual));
        }
        EXPECT_EQ(std::strtod(fields[2].c_str(), nullptr), largest) << "sweep " << fields[0];
        ++sweeps;
    }
    EXPECT_GT(sweeps, 30);
}

// b = A·1 with a nan in A: the iterates are nan from the first sweep on, and so is their distance
// from the known solution, at every sweep and at the top, though the iterate's other value is 1.
TEST(MarketFiles, ANanIterateIsNanFromTheSolution)
{
    const TempFile matrix("%%MatrixMarket matrix coordinate real general\n2 2 3\n1 1 4\n2 2 4\n"
                          "1 2 nan\n",
                          ".mtx");
    const TempFile report("", ".json");
    const RunResult run = runItersolve({"--method=jacobi", "--precision=1e-6", "--quiet",
                                        "--report=" + report.path(), matrix.path()},
                                       "");
    EXPECT_EQ(run.status, 100);
    const std::string json = contentsOf(report.path());
    EXPECT_NE(json.find("\n  \"solution\": \"all ones\",\n  \"true_error\": \"nan\",\n"),
              std::string::npos)
        << json;
    EXPECT_NE(
        json.find(
            "\n  \"iterations\": [\n"
            "    {\"sweep\": 0, \"change\": null, \"residual\": \"nan\", \"estimated_error\": "
            "null, \"true_error\": 1, \"x\": [0, 0]},\n"
            "    {\"sweep\": 1, \"change\": \"nan\", \"residual\": \"nan\", \"estimated_error\": "
            "null, \"true_error\": \"nan\", \"x\": [\"nan\", 1]},\n"
            "    {\"sweep\": 2, \"change\": \"nan\", \"residual\": \"nan\", \"estimated_error\": "
            "null, \"true_error\": \"nan\", \"x\": [\"nan\", \"nan\"]}\n  ]"),
        std::string::npos)
        << json;
}

TEST(MarketFiles, ARightSideAndAGuessFromFiles)
{
    const TempFile matrix("%%MatrixMarket matrix coordinate real general\n2 2 4\n1 1 4\n1 2 "
                          "1\n2 1 1\n2 2 3\n",
                          ".mtx");
    const TempFile rhs("%%MatrixMarket matrix array real general\n2 1\n1\n2\n", ".mtx");
    const TempFile guess("1\n1\n");
    const RunResult run = runItersolve({"--method=jacobi", "--precision=0.5", "--rhs", rhs.path(),
                                        "--guess", guess.path(), matrix.path()},
                                       "");
    EXPECT_EQ(run.out, "Data successfully loaded\nMatrix A:\n4.000000e+00, 1.000000e+00, \n"
                       "1.000000e+00, 3.000000e+00, \nVector b:\n1.000000e+00, 2.000000e+00, \n"
                       "Vector x:\n1.000000e+00, 1.000000e+00, \n0.000000e+00, 3.333333e-01, \n"
                       "1.666667e-01, 6.666667e-01, \nResult:\n1.666667e-01, 6.666667e-01, \n" +
                           CLOSING_0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// A named pipe in a folder of its own, whose writer, on a thread, gives `text` once a reader has
// opened it, as `printf ... > pipe &` would; a writer still waiting at the end is let go.
class FedPipe {
  public:
    explicit FedPipe(const std::string& text)
    {
        char folder[] = "/tmp/itersolve-pipe-XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/pipe";
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        writer_ = std::thread([path = path_, text] {
            const int fd = open(path.c_str(), O_WRONLY);
            if (fd >= 0) {
                EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                close(fd);
            }
        });
    }
    ~FedPipe()
    {
        const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (reader >= 0)
            close(reader);
        std::filesystem::remove_all(folder_);
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
    std::thread writer_;
};

// The system file, the right side and the guess, each from a named pipe with its writer: read as
// the same files would be.
TEST(MarketFiles, NamedPipesWithTheirWritersAreReadAsFiles)
{
    if (std::getenv("ITERSOLVE_TEST_COUNTERPART") != nullptr)
        GTEST_SKIP() << "a named pipe's text is read once: a counterpart build compared after the "
                        "program would wait for a writer that has gone";
    const FedPipe matrix("%%MatrixMarket matrix coordinate real general\n2 2 4\n1 1 4\n1 2 "
                         "1\n2 1 1\n2 2 3\n");
    const FedPipe rhs("%%MatrixMarket matrix array real general\n2 1\n1\n2\n");
    const FedPipe guess("1\n1\n");
    const RunResult run = runItersolve({"--method=jacobi", "--precision=0.5", "--quiet", "--rhs",
                                        rhs.path(), "--guess", guess.path(), matrix.path()},
                                       "");
    EXPECT_EQ(run.out, "1.666667e-01, 6.666667e-01, \n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const FedPipe plain(contentsOf(PLAIN_2X2));
    const RunResult plainRun =
        runItersolve({"--method=gauss-seidel", "--precision=1e-3", plain.path()}, "");
    EXPECT_EQ(plainRun.out, SHOWN_2X2 + GAUSS_SEIDEL_2X2 + CLOSING_0);
    EXPECT_EQ(plainRun.status, 0);
}

// The result file of one run is the next one's guess, read back as the very doubles: shown
// with every digit, the guess is the result line before it.
TEST(MarketFiles, TheResultFileReadsBackAsTheGuess)
{
    const TempFile matrix("%%MatrixMarket matrix coordinate real general\n2 2 4\n1 1 4\n1 2 "
                          "1\n2 1 1\n2 2 3\n",
                          ".mtx");
    const TempFile rhs("1\n2\n");
    const TempFile result("", ".mtx");
    const RunResult first =
        runItersolve({"--method=sor", "--omega=1.1", "--precision=1e-9", "--digits=17", "--quiet",
                      "--rhs", rhs.path(), "--output", result.path(), matrix.path()},
                     "");
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult second =
        runItersolve({"--method=jacobi", "--precision=1e300", "--digits=17", "--rhs", rhs.path(),
                      "--guess", result.path(), matrix.path()},
                     "");
    EXPECT_NE(second.out.find("Vector x:\n" + first.out), std::string::npos) << second.out;
    EXPECT_EQ(second.status, 0);
}

TEST(MarketFiles, ABadFileIsNamedAndAnotherPathAskedFor)
{
    const TempFile bad("%%MatrixMarket matrix coordinate real general\n2 2 1\n1 3 1\n", ".mtx");
    const RunResult run = runItersolve({bad.path()}, PLAIN_2X2 + "\n");
    EXPECT_EQ(run.out, SHOWN_2X2 + MENU + CLOSING_0);
    EXPECT_EQ(run.err,
              "Matrix Market line 3: the entry (1, 3) lies outside the 2 x 2 matrix\n" + RETRY);
    const RunResult givenUp = runItersolve({bad.path()}, "");
    EXPECT_EQ(givenUp.status, 1);
}

// A right side or a guess that cannot be loaded fails beside any system file: the run names it,
// says what is wrong with it and ends, rather than asking for another system's path.
TEST(MarketFiles, ABadVectorFileEndsTheRunNamingIt)
{
    const TempFile matrix("%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 4\n2 2 3\n",
                          ".mtx");
    const TempFile shortList("1\n");
    const TempFile wordy("1\ntwo\n");
    const std::string missing = "/nonexistent/rhs.txt";
    const struct {
        std::string option;
        std::string path;
        std::string err;
    } cases[] = {
        {"--rhs=", shortList.path(),
         "Vector file line 2: the file ends after 1 of the system's 2 values\n"
         "Failed to load the right side from \"" +
             shortList.path() + "\"\n"},
        {"--guess=", wordy.path(),
         "Vector file line 2: each line holds one number\nFailed to load the initial guess "
         "from \"" +
             wordy.path() + "\"\n"},
        {"--rhs=", missing,
         "Failed to open file \"" + missing +
             "\": No such file or directory\nFailed to load the right side from \"" + missing +
             "\"\n"},
    };
    for (const auto& c : cases) {
        // Another path typed at a prompt would not be read: the program asks for none.
        const RunResult run = runItersolve({c.option + c.path, matrix.path()}, PLAIN_2X2 + "\n");
        EXPECT_EQ(run.out, CLOSING_1) << c.path;
        EXPECT_EQ(run.err, c.err) << c.path;
        EXPECT_EQ(run.status, 1) << c.path;
    }
}

// Past the analysis's size the factor cannot be chosen but where the matrix's structure gives
// the radii (a symmetric matrix whose diagonal is of one sign, which this one's last entry
// breaks, or one whose Jacobi matrix is diagonally similar to a symmetric one, which its entry
// without a mirror breaks); the
// message says so and what to give.
TEST(MarketFiles, NoFactorIsChosenPastTheAnalysisSize)
{
    const int n = 100'001;
    std::string text = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " +
                       std::to_string(n) + " " + std::to_string(n + 1) + "\n1 3 1\n";
    for (int k = 1; k <= n; ++k)
        text += std::to_string(k) + " " + std::to_string(k) + (k < n ? " 2\n" : " -2\n");
    const TempFile diagonal(text, ".mtx");
    const RunResult run = runItersolve(
        {"--method=sor", "--omega=auto", "--precision=1e-6", "--quiet", diagonal.path()}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ONES_NOTICE +
                           "Failed to choose the factor \u03c9: the system's 100001 equations are "
                           "too many for the analysis to choose it (at most 100000, or 1000000 "
                           "for a symmetric matrix with a diagonal of one sign or one whose "
                           "Jacobi matrix is diagonally similar to a symmetric one); give it: "
                           "--omega=W\n");
    EXPECT_EQ(run.status, 100);
}

TEST(MarketFiles, TheBudgetRefusesALargeFile)
{
    const RunResult run = runItersolve({"--max-memory=64K", MODEL}, "");
    EXPECT_EQ(run.err, "Matrix Market line 7: the system would take 96.1 KiB of memory, more "
                       "than the budget of 64.0 KiB (--max-memory)\n" +
                           RETRY);
    EXPECT_EQ(run.out, CLOSING_1);
    EXPECT_EQ(run.status, 1);
}

// A system of n equations whose matrix is the identity, b all ones: plain, or as a Matrix Market
// file (which up to 501 equations is kept dense).
std::string plainIdentity(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k)
            text += k == i ? "1 " : "0 ";
        text += "1\n";
    }
    return text;
}

std::string marketIdentity(int n)
{
    std::string text = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " +
                       std::to_string(n) + " " + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + " " + std::to_string(i) + " 1\n";
    return text;
}

// The files of a folder, by name, with their contents.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder))
        found[entry.path().filename()] = contentsOf(entry.path());
    return found;
}

// Jacobi's iterates on this system go round (0, 0), (1, 1), (0, 2), (-1, 1) for ever.
const std::string CIRCLING_2X2 = "1 1 1\n-1 1 1\n";

struct RefusedRecord {
    std::string label;
    std::string system;     // the system file's text
    std::string systemName; // its name in the folder
    std::string output;     // the picture's or the report's name in the folder
    std::vector<std::string> limits;
    std::string err; // after the notice of a Matrix Market file's right side, if any
};

// A picture or a report keeps every iterate: a sweep limit whose iterates could not fit the memory
// budget is refused before the run, on every system, kept sparse or dense, and the old file of
// the picture or the report stays as it was, with no temporary left beside it. The sizes are
// those of the guess and every sweep: n values at 8 bytes each, and in a report 26 more for a
// value's text, and 448 bytes besides. Keeping fewer iterates, every sweep's 448 bytes stay.
TEST(MarketFiles, AKeptRecordThatCouldNotFitIsRefusedBeforeTheRun)
{
    const std::string refusal = "A picture or a report keeps every iterate: ";
    const std::string figuresRefusal = "A picture or a report keeps every sweep's figures: ";
    const std::string limits = " (--max-sweeps, --max-memory)\n";
    const std::vector<std::string> longRun = {"--max-sweeps=10000000"};
    const RefusedRecord cases[] = {
        // 10,000,001 x (625 x 34 + 448) = 216,980,021,698 bytes
        {"Matrix Market, sparse, report", contentsOf(MODEL), "model.mtx", "old.json", longRun,
         ONES_NOTICE + refusal +
             "10000000 sweeps of 625 equations may take 202.1 GiB, more than the budget of 4.0 "
             "GiB" +
             limits},
        // 10,000,001 x (501 x 34 + 448) = 174,820,017,482 bytes
        {"plain, 501 equations, report", plainIdentity(501), "identity.txt", "old.csv", longRun,
         refusal +
             "10000000 sweeps of 501 equations may take 162.8 GiB, more than the budget of 4.0 "
             "GiB" +
             limits},
        // 10,000,001 x (501 x 8 + 448) = 44,560,004,456 bytes
        {"Matrix Market kept dense, picture", marketIdentity(501), "identity.mtx", "old.svg",
         longRun,
         ONES_NOTICE + refusal +
             "10000000 sweeps of 501 equations may take 41.5 GiB, more than the budget of 4.0 "
             "GiB" +
             limits},
        // 2,501 x (2 x 8 + 448) = 1,160,464 bytes, though its values take 40,016
        {"plain, 2 equations, picture",
         CIRCLING_2X2,
         "circling.txt",
         "old.svg",
         {"--max-sweeps=2500", "--max-memory=1M"},
         refusal + "2500 sweeps of 2 equations may take 1.1 MiB, more than the budget of 1.0 MiB" +
             limits},
        // Keeping no iterate: the last, the five the estimate reads and an iterate's residuals,
        // and every sweep's figures. 7 x 501 x 34 + 10,000,001 x 448 = 4,480,119,686 bytes
        {"plain, 501 equations, report of no iterate",
         plainIdentity(501),
         "identity.txt",
         "old.json",
         {"--max-sweeps=10000000", "--keep-iterates=none"},
         figuresRefusal +
             "10000000 sweeps of 501 equations may take 4.2 GiB, more than the budget of 4.0 GiB" +
             limits},
        // One in 1,000, and a field for each value of the others in a CSV table:
        // (10,001 + 7) x 501 x 34 + 10,000,001 x (448 + 501) = 9,660,477,221 bytes
        {"plain, 501 equations, CSV of one iterate in 1000",
         plainIdentity(501),
         "identity.txt",
         "old.csv",
         {"--max-sweeps=10000000", "--keep-iterates=every=1000"},
         "A picture or a report keeps every sweep's figures and one iterate in 1000: 10000000 "
         "sweeps of 501 equations may take 9.0 GiB, more than the budget of 4.0 GiB" +
             limits},
        // Up to 10 equations the picture keeps every value: 7 x 2 x 8 + 2,501 x (448 + 16) =
        // 1,160,576 bytes
        {"plain, 2 equations, picture of no iterate",
         CIRCLING_2X2,
         "circling.txt",
         "old.svg",
         {"--max-sweeps=2500", "--max-memory=1M", "--keep-iterates=none"},
         figuresRefusal +
             "2500 sweeps of 2 equations may take 1.1 MiB, more than the budget of 1.0 MiB" +
             limits},
    };
    for (const RefusedRecord& c : cases) {
        SCOPED_TRACE(c.label);
        std::string folder = std::filesystem::temp_directory_path() / "itersolve-record-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        {
            std::ofstream(folder + "/" + c.systemName, std::ios::binary) << c.system;
            std::ofstream(folder + "/" + c.output, std::ios::binary) << "the old file\n";
        }
        std::vector<std::string> arguments = {"--method=jacobi", "--precision=0", "--quiet"};
        arguments.insert(arguments.end(), c.limits.begin(), c.limits.end());
        arguments.push_back((c.output.ends_with(".svg") ? "--plot=" : "--report=") + folder + "/" +
                            c.output);
        arguments.push_back(folder + "/" + c.systemName);
        const RunResult run = runItersolve(arguments, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 1);
        const std::map<std::string, std::string> expected = {{c.systemName, c.system},
                                                             {c.output, "the old file\n"}};
        EXPECT_EQ(filesIn(folder), expected);
        std::filesystem::remove_all(folder);
    }
}

// At the budget to the byte a record is kept and the run goes on; a byte less and it is refused.
// 2,501 x (2 x 8 + 448) = 1,160,464 bytes.
TEST(MarketFiles, ARecordThatFitsTheBudgetToTheByteIsKept)
{
    const TempFile system(CIRCLING_2X2);
    const TempFile picture("", ".svg");
    const std::vector<std::string> run = {
        "--method=jacobi",          "--precision=0", "--quiet", "--max-sweeps=2500",
        "--plot=" + picture.path(), system.path()};
    std::vector<std::string> atTheBudget = run;
    atTheBudget.insert(atTheBudget.begin(), "--max-memory=1160464");
    const RunResult kept = runItersolve(atTheBudget, "");
    EXPECT_EQ(kept.err, "Failed to run the algorithm!\nNo convergence within 2500 sweeps\n");
    EXPECT_EQ(kept.out, "");
    EXPECT_EQ(kept.status, 100);
    EXPECT_TRUE(contentsOf(picture.path()).ends_with("</svg>\n"));

    std::vector<std::string> aByteLess = run;
    aByteLess.insert(aByteLess.begin(), "--max-memory=1160463");
    const RunResult refused = runItersolve(aByteLess, "");
    EXPECT_EQ(refused.err, "A picture or a report keeps every iterate: 2500 sweeps of 2 "
                           "equations may take 1.1 MiB, more than the budget of 1.1 MiB "
                           "(--max-sweeps, --max-memory)\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.status, 1);
}

// A run that a report of every iterate could not keep within the budget goes on keeping none:
// 2,501 x (2 x 34 + 448) = 1,290,516 bytes with them, 7 x 2 x 34 + 2,501 x (448 + 16) =
// 1,160,940 without. The report lists every sweep's figures and no iterate.
TEST(MarketFiles, AReportOfNoIterateWhereEveryIterateWouldNotFit)
{
    const TempFile system(CIRCLING_2X2);
    const TempFile report("", ".json");
    const std::vector<std::string> run = {
        "--method=jacobi",   "--precision=0",        "--quiet",
        "--max-sweeps=2500", "--max-memory=1200000", "--report=" + report.path(),
        system.path()};
    const RunResult everyIterate = runItersolve(run, "");
    EXPECT_EQ(everyIterate.err, "A picture or a report keeps every iterate: 2500 sweeps of 2 "
                                "equations may take 1.2 MiB, more than the budget of 1.1 MiB "
                                "(--max-sweeps, --max-memory)\n");
    EXPECT_EQ(everyIterate.status, 1);

    std::vector<std::string> noIterate = run;
    noIterate.insert(noIterate.begin(), "--keep-iterates=none");
    const RunResult kept = runItersolve(noIterate, "");
    EXPECT_EQ(kept.err, "Failed to run the algorithm!\nNo convergence within 2500 sweeps\n");
    EXPECT_EQ(kept.status, 100);
    const std::string json = contentsOf(report.path());
    EXPECT_NE(json.find("\"sweeps\": 2500,\n  \"result\": null,"), std::string::npos);
    EXPECT_NE(json.find("{\"sweep\": 0, \"change\": null, \"residual\": 1, \"estimated_error\": "
                        "null},\n"),
              std::string::npos);
    EXPECT_NE(json.find("{\"sweep\": 2500, "), std::string::npos);
    EXPECT_EQ(json.find("\"x\""), std::string::npos);
}

TEST(MarketFiles, TheOptionsValues)
{
    for (const char* wrong : {"--max-memory=12Q", "--max-memory=-1", "--max-memory=99999999999T"}) {
        const RunResult run = runItersolve({wrong, MODEL}, "");
        EXPECT_EQ(run.status, 2) << wrong;
        EXPECT_TRUE(run.err.starts_with("itersolve: the memory budget must be a whole number"))
            << run.err;
    }
    for (const char* none : {"--max-memory=0", "--max-memory=0K"}) {
        const RunResult run = runItersolve({none, MODEL}, "");
        EXPECT_EQ(run.err, "itersolve: the memory budget must be at least 1 byte: '" +
                               std::string(none).substr(13) +
                               "'\nTry 'itersolve --help' for more information.\n");
        EXPECT_EQ(run.status, 2);
    }
    const RunResult plain = runItersolve({"--rhs=" + MODEL, PLAIN_2X2}, "");
    EXPECT_EQ(plain.err, "A plain system file holds its right side and its guess: --rhs and "
                         "--guess go with Matrix Market files\n" +
                             RETRY);
    EXPECT_EQ(plain.status, 1);
}

} // namespace

namespace {

// Without --rhs the solution is all ones, but only to within what A's condition lets b's rounding
// move it: diag(1, 2, 4) has the condition number 4, and 4 times 2^-53 is 4.440892e-16.
TEST(MarketFiles, TheAnalysisSaysHowNearTheKnownSolutionIs)
{
    const TempFile file(
        "%%MatrixMarket matrix coordinate real general\n3 3 3\n1 1 1\n2 2 2\n3 3 4\n", ".mtx");
    const RunResult run = runItersolve({"--analyze", "--quiet", file.path()}, "");
    EXPECT_NE(run.out.find("\nCondition number: about 4.000000e+00 (1-norm, estimated): the "
                           "rounding of A and b may move x by about 4.440892e-16 of its size, so "
                           "the solution is all ones only to within about 4.440892e-16\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
}

} // namespace

namespace {

// The analysis as CSV rows: where the matrix is consistently ordered, the best factor's radius
// is Young's, which its row says in a word.
TEST(MarketFiles, TheAnalysisCsvSaysWhereTheRadiusIsYoungs)
{
    const TempFile csv("", ".csv");
    const RunResult run =
        runItersolve({"--analyze", "--quiet", "--report=" + csv.path(), MODEL}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(contentsOf(csv.path()).find("\nbest_omega_spectral_radius_from,young\n"),
              std::string::npos)
        << contentsOf(csv.path());
}

} // namespace

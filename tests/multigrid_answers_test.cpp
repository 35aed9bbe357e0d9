// Algebraic multigrid through the real binary: --method=amg and --precondition=amg solve systems
// whose solutions are known to within the tolerance the runs ask for (the hierarchy's arithmetic
// is the library's, so the digits are not held alike on every processor), the set-up is held to
// the memory budget, and a build without the library says how to get it.
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

const std::string HINT = "Try 'itersolve --help' for more information.\n";
const std::string POISSON = examplePath("poisson_10.txt");
const std::vector<double> POISSON_SOLUTION = {5, 9, 12, 14, 15, 15, 14, 12, 9, 5};

// The sanitizers' leak check is told of what MPI allocates as it starts and keeps to the
// process's end (as valgrind is: valgrind_mpi.supp), and takes whole stacks to see it.
void tellTheLeakCheckOfMpi()
{
#if defined(ITERSOLVE_SANITIZED)
    for (const auto& [variable, option] :
         {std::pair{"ASAN_OPTIONS", std::string("fast_unwind_on_malloc=0")},
          std::pair{"LSAN_OPTIONS",
                    std::string("print_suppressions=0:suppressions=") + LSAN_MPI_SUPPRESSIONS}}) {
        const char* given = std::getenv(variable);
        const std::string value =
            given != nullptr && *given != '\0' ? std::string(given) + ":" + option : option;
        setenv(variable, value.c_str(), 1);
    }
#endif
}

// The 2-D model problem on an m x m grid as a Matrix Market file, written as a plain loop does:
// 4 on the diagonal, -1 for each neighbour; without --rhs the solution is all ones.
std::string modelProblem(int m)
{
    std::ostringstream file;
    const int n = m * m;
    file << "%%MatrixMarket matrix coordinate real general\n"
         << n << " " << n << " " << n + 4 * m * (m - 1) << "\n";
    for (int k = 0; k < n; ++k) {
        const int row = k / m;
        const int column = k % m;
        file << k + 1 << " " << k + 1 << " 4\n";
        if (column > 0)
            file << k + 1 << " " << k << " -1\n";
        if (column < m - 1)
            file << k + 1 << " " << k + 2 << " -1\n";
        if (row > 0)
            file << k + 1 << " " << k + 1 - m << " -1\n";
        if (row < m - 1)
            file << k + 1 << " " << k + 1 + m << " -1\n";
    }
    return file.str();
}

std::vector<double> numbersOf(const std::string& line)
{
    std::vector<double> numbers;
    std::istringstream words(line);
    std::string word;
    while (words >> word)
        numbers.push_back(std::strtod(word.c_str(), nullptr));
    return numbers;
}

// Whether the program under test has the methods: a build without refuses them with a usage
// error.
bool multigridBuiltIn()
{
    return runItersolve({"--method=amg", "--precision=1", "--", "-"}, "").status != 2;
}

// The cross-built counterparts are built without the library, whose digits are its own on each
// processor anyway.
bool comparedWithACounterpart(std::string& why)
{
    why = "the cross-built counterparts are built without hypre";
    return std::getenv("ITERSOLVE_TEST_COUNTERPART") != nullptr;
}

class MultigridRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string why;
        if (comparedWithACounterpart(why))
            GTEST_SKIP() << why;
        tellTheLeakCheckOfMpi();
        if (!multigridBuiltIn())
            GTEST_SKIP() << "the program is built without hypre (Debian: libhypre-dev)";
    }
};

TEST_F(MultigridRun, SolvesToTheKnownSolutionWithinTheTolerance)
{
    const TempFile file(modelProblem(30), ".mtx");
    const std::string& model = file.path();
    const std::vector<double> ones(900, 1.0);
    const std::string known =
        "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution "
        "is known: all ones\n";
    const struct {
        std::vector<std::string> method;
        std::string file;
        const std::vector<double>* solution;
        std::string firstLines;
        int mostSweeps;
    } cases[] = {
        {{"--method=amg"}, model, &ones, known, 20},
        {{"--method=cg", "--precondition=amg"}, model, &ones, known, 8},
        {{"--method=amg"}, POISSON, &POISSON_SOLUTION, "", 20},
        {{"--method=cg", "--precondition=amg"}, POISSON, &POISSON_SOLUTION, "", 8},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.method;
        arguments.insert(arguments.end(), {"--rtol=1e-10", "--digits=17", "--quiet", c.file});
        const RunResult run = runItersolve(arguments, "");
        const std::string name = c.method.back() + " " + c.file;
        EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
        const std::vector<double> x = numbersOf(run.out);
        ASSERT_EQ(x.size(), c.solution->size()) << name;
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], (*c.solution)[k], 1e-8 * (*c.solution)[k]) << name << " " << k;
        ASSERT_EQ(run.err.substr(0, c.firstLines.size()), c.firstLines) << name;
        // "Stopped after N sweeps: tolerance met, residual norm R <= T", one line.
        const std::string last = run.err.substr(c.firstLines.size());
        int sweeps = 0;
        ASSERT_EQ(std::sscanf(last.c_str(), "Stopped after %d sweep", &sweeps), 1) << name << "\n"
                                                                                   << last;
        const std::size_t met = last.find(": tolerance met, residual norm ");
        ASSERT_NE(met, std::string::npos) << name << "\n" << last;
        EXPECT_NE(last.find(" <= ", met), std::string::npos) << name << "\n" << last;
        EXPECT_EQ(last.find('\n'), last.size() - 1) << name << "\n" << last;
        EXPECT_LE(sweeps, c.mostSweeps) << name;
    }
}

// The set-up is refused before it starts where it could pass the budget: for 10 equations kept
// dense, 100 entries of 12 bytes and 10 offsets of 8 in the library's copy, 5 such copies in its
// levels and 12 vectors of 10 doubles, doubled: 14,720 bytes.
TEST_F(MultigridRun, TheSetUpIsHeldToTheBudget)
{
    for (const auto& method : {std::vector<std::string>{"--method=amg"},
                               std::vector<std::string>{"--method=cg", "--precondition=amg"}}) {
        std::vector<std::string> arguments = method;
        arguments.insert(arguments.end(),
                         {"--precision=1e-6", "--quiet", "--max-memory=1K", POISSON});
        const RunResult run = runItersolve(arguments, "");
        EXPECT_EQ(run.out, "") << method.back();
        EXPECT_EQ(run.err, "The set-up of amg for 10 equations may take 14.4 KiB beside the "
                           "system's 800 bytes, more than the budget of 1.0 KiB (--max-memory)\n")
            << method.back();
        EXPECT_EQ(run.status, 1) << method.back();
    }
}

// Its smoother would leave a row with a zero on the diagonal as it is, and the change test would
// take the unchanged iterate for a result: such a matrix is refused before the set-up.
TEST_F(MultigridRun, RefusesAZeroOnTheDiagonal)
{
    const TempFile plain("0 1 1\n1 0 1\n", ".txt");
    const TempFile market("%%MatrixMarket matrix coordinate real general\n2 2 3\n1 1 2\n1 2 1\n"
                          "2 1 1\n",
                          ".mtx");
    const std::string known =
        "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution "
        "is known: all ones\n";
    const struct {
        std::string path;
        std::string err;
    } cases[] = {
        {plain.path(), "Failed to run the algorithm!\nThe method amg needs a diagonal without a "
                       "zero: row 1's is zero\n"},
        {market.path(), known + "Failed to run the algorithm!\nThe method amg needs a diagonal "
                                "without a zero: row 2's is zero\n"},
    };
    for (const auto& c : cases) {
        const RunResult run =
            runItersolve({"--method=amg", "--precision=1e-6", "--quiet", c.path}, "");
        EXPECT_EQ(run.out, "") << c.path;
        EXPECT_EQ(run.err, c.err) << c.path;
        EXPECT_EQ(run.status, 100) << c.path;
    }
}

TEST(MultigridAbsent, SaysHowToGetIt)
{
    std::string why;
    if (comparedWithACounterpart(why))
        GTEST_SKIP() << why;
    if (multigridBuiltIn())
        GTEST_SKIP() << "the program is built with hypre: the methods are there";
    for (const std::string option : {"--method=amg", "--precondition=amg"}) {
        std::vector<std::string> arguments = {option, "--precision=1e-6", POISSON};
        if (option == "--precondition=amg")
            arguments.insert(arguments.begin(), "--method=cg");
        const RunResult run = runItersolve(arguments, "");
        EXPECT_EQ(run.err, "itersolve: " + option +
                               ": this itersolve is built without algebraic multigrid, which "
                               "needs hypre: install libhypre-dev (Debian) and build it again\n" +
                               HINT);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 2);
    }
}

} // namespace

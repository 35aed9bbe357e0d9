// The real binary, driven through its arguments and standard input.
#include "support/run_binary.h"
#include "support/streams.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

const std::string PLAIN_2X2 = std::string(EXAMPLES_DIR) + "/plain_2x2.txt";

const std::string PATH_PROMPT = "Please enter the path of the file you'd like to open\n";
const std::string RETRY =
    "Failed to load data from file.\nEnter new file path or leave empty to exit.\n";
const std::string SHOWN_2X2 = "Data successfully loaded\n"
                              "Matrix A:\n"
                              "4.000000e+00, 1.000000e+00, \n"
                              "1.000000e+00, 3.000000e+00, \n"
                              "Vector b:\n"
                              "1.000000e+00, 2.000000e+00, \n"
                              "Vector x:\n"
                              "0.000000e+00, 0.000000e+00, \n";
const std::string CLOSING_0 = "\nReturning with code 0\n";
const std::string CLOSING_100 = "\nReturning with code 100\n";
const std::string MENU =
    "Please enter the algorithm to use:\n\t0: Jacobi (default)\n\t1: Gauss-Seidel\n";
const std::string DEFAULTING = "Defaulting to Jacobi\n";
const std::string PRECISION_PROMPT = "Please enter the precision to use:\n";
const std::string REFUSED_METHOD = "Please enter 0, 1 or leave empty to exit!\n";
const std::string INVALID_PRECISION =
    "Invalid input - please enter a valid floating point number!\n";
const std::string JACOBI_2X2 = "2.500000e-01, 6.666667e-01, \n"
                               "8.333333e-02, 5.833333e-01, \n"
                               "1.041667e-01, 6.388889e-01, \n"
                               "9.027778e-02, 6.319444e-01, \n"
                               "9.201389e-02, 6.365741e-01, \n"
                               "9.085648e-02, 6.359954e-01, \n"
                               "9.100116e-02, 6.363812e-01, \n"
                               "Result:\n"
                               "9.100116e-02, 6.363812e-01, \n";
const std::string GAUSS_SEIDEL_2X2 = "2.500000e-01, 5.833333e-01, \n"
                                     "1.041667e-01, 6.319444e-01, \n"
                                     "9.201389e-02, 6.359954e-01, \n"
                                     "9.100116e-02, 6.363329e-01, \n"
                                     "9.091676e-02, 6.363611e-01, \n"
                                     "Result:\n"
                                     "9.091676e-02, 6.363611e-01, \n";
// The output of a run on the 2x2 example that is stopped by the end of input at the menu.
const std::string SHOWN_UNTIL_MENU = SHOWN_2X2 + MENU + CLOSING_0;

std::string failedToOpen(const std::string& path)
{
    return "Failed to open file \"" + path + "\"\n" + RETRY;
}

void expectRun(const RunResult& run, const std::string& out, const std::string& err, int status)
{
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, status);
}

TEST(Driver, PathFromTheCommandLine)
{
    expectRun(runItersolve({PLAIN_2X2}, ""), SHOWN_UNTIL_MENU, "", 0);
}

TEST(Driver, FurtherArgumentsAreIgnored)
{
    expectRun(runItersolve({PLAIN_2X2, "--help", "x"}, ""), SHOWN_UNTIL_MENU, "", 0);
}

TEST(Driver, PathFromThePrompt)
{
    expectRun(runItersolve({}, PLAIN_2X2 + "\n"), PATH_PROMPT + SHOWN_UNTIL_MENU, "", 0);
}

TEST(Driver, EndOfInputAtTheFirstPromptEndsWithoutClosingLine)
{
    expectRun(runItersolve({}, ""), PATH_PROMPT, "", 0);
}

TEST(Driver, EmptyOrNulLineAtTheFirstPromptEndsWithoutClosingLine)
{
    expectRun(runItersolve({}, "\n" + PLAIN_2X2 + "\n"), PATH_PROMPT, "", 0);
    expectRun(runItersolve({}, std::string("\0", 1) + PLAIN_2X2 + "\n"), PATH_PROMPT, "", 0);
}

TEST(Driver, MissingFileThenEmptyLine)
{
    expectRun(runItersolve({"/nonexistent/a.txt"}, "\n"), CLOSING_0,
              failedToOpen("/nonexistent/a.txt"), 0);
}

TEST(Driver, MissingFileThenEndOfInput)
{
    expectRun(runItersolve({"/nonexistent/a.txt"}, ""), CLOSING_0,
              failedToOpen("/nonexistent/a.txt"), 0);
}

TEST(Driver, TwoBadFilesThenAGoodOne)
{
    const TempFile shortRow("4 1 1\n1 3\n");
    const RunResult run =
        runItersolve({"/nonexistent/a.txt"}, shortRow.path() + "\n" + PLAIN_2X2 + "\n");
    expectRun(run, SHOWN_UNTIL_MENU,
              failedToOpen("/nonexistent/a.txt") + "Illegal line length found in line 2\n" + RETRY,
              0);
}

TEST(Driver, EmptyFirstArgumentIsTakenAsThePath)
{
    expectRun(runItersolve({""}, ""), CLOSING_0, failedToOpen(""), 0);
}

TEST(Driver, TypedPathKeepsItsBlanks)
{
    expectRun(runItersolve({}, " " + PLAIN_2X2 + "\n\n"), PATH_PROMPT + CLOSING_0,
              failedToOpen(" " + PLAIN_2X2), 0);
}

TEST(Driver, LongCommandLinePathIsCutTo4096Bytes)
{
    const std::string longPath(5000, 'p');
    expectRun(runItersolve({longPath}, "\n"), CLOSING_0, failedToOpen(longPath.substr(0, 4096)), 0);
}

TEST(Driver, LongTypedPathIsCutAndTheRestOfTheLineThrownAway)
{
    const std::string longPath(5000, 'p');
    expectRun(runItersolve({}, longPath + "\n" + PLAIN_2X2 + "\n"), PATH_PROMPT + SHOWN_UNTIL_MENU,
              failedToOpen(longPath.substr(0, 4096)), 0);
}

TEST(Driver, MergedOutputKeepsProgramOrder)
{
    const RunResult run = runItersolve({}, "/nonexistent/a.txt\n" + PLAIN_2X2 + "\n", true);
    EXPECT_EQ(run.out, PATH_PROMPT + failedToOpen("/nonexistent/a.txt") + SHOWN_UNTIL_MENU);
}

TEST(Driver, FileWithInitialGuessAnnouncesIt)
{
    const TempFile guess("4 1 1 0.1\n1 3 2 0.6\n");
    expectRun(runItersolve({guess.path()}, ""),
              "Optional parameters are being used\n"
              "Data successfully loaded\nMatrix A:\n"
              "4.000000e+00, 1.000000e+00, \n1.000000e+00, 3.000000e+00, \n"
              "Vector b:\n1.000000e+00, 2.000000e+00, \n"
              "Vector x:\n1.000000e-01, 6.000000e-01, \n" +
                  MENU + CLOSING_0,
              "", 0);
}

RunResult solve2x2(const std::string& input) { return runItersolve({PLAIN_2X2}, input); }

TEST(Dialogue, TypicalGaussSeidelRun)
{
    expectRun(solve2x2("1\n0.001\n"),
              SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0, "", 0);
}

TEST(Dialogue, TypicalJacobiRunWithTypedPath)
{
    expectRun(runItersolve({}, PLAIN_2X2 + "\n0\n0.001\n"),
              PATH_PROMPT + SHOWN_2X2 + MENU + PRECISION_PROMPT + JACOBI_2X2 + CLOSING_0, "", 0);
}

struct MethodCase {
    const char* name;
    std::string input;
    std::string chosen; // what follows the menu up to the precision prompt
    std::string err;
    std::string iterates;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class MethodPrompt : public testing::TestWithParam<MethodCase> {};

TEST_P(MethodPrompt, JudgesEachCharacterOnItsOwn)
{
    const MethodCase& c = GetParam();
    expectRun(solve2x2(c.input),
              SHOWN_2X2 + MENU + c.chosen + PRECISION_PROMPT + c.iterates + CLOSING_0, c.err, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, MethodPrompt,
    testing::Values(MethodCase{"EmptyLineDefaultsToJacobi", "\n0.001\n", DEFAULTING, "",
                               JACOBI_2X2},
                    MethodCase{"NulDefaultsToJacobi", std::string("\0\n0.001\n", 8), DEFAULTING, "",
                               JACOBI_2X2},
                    MethodCase{"LetterIsRefusedThenTheLineFeedDefaults", "x\n0.001\n", DEFAULTING,
                               REFUSED_METHOD, JACOBI_2X2},
                    MethodCase{"EachWrongCharacterIsRefused", "ab1\n0.001\n", "",
                               REFUSED_METHOD + REFUSED_METHOD, GAUSS_SEIDEL_2X2},
                    MethodCase{"RestOfTheLineIsThePrecision", "01e-3\n", "", "", JACOBI_2X2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialogue, EndOfInputAtTheMethodPrompt)
{
    expectRun(solve2x2(""), SHOWN_2X2 + MENU + CLOSING_0, "", 0);
    expectRun(solve2x2("xy"), SHOWN_2X2 + MENU + CLOSING_0, REFUSED_METHOD + REFUSED_METHOD, 0);
}

TEST(Dialogue, EndOfInputAtThePrecisionPrompt)
{
    expectRun(solve2x2("1\n"), SHOWN_2X2 + MENU + PRECISION_PROMPT + CLOSING_0, "", 0);
    expectRun(solve2x2("1\nabc"), SHOWN_2X2 + MENU + PRECISION_PROMPT + CLOSING_0,
              INVALID_PRECISION, 0);
}

TEST(Dialogue, PrecisionIsAskedAgainAfterALineWithoutNumber)
{
    const RunResult run = solve2x2("1\nabc def\n\n  0.001\n");
    expectRun(run, SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0,
              INVALID_PRECISION, 0);
}

TEST(Dialogue, NoConvergenceEndsWithStatus100)
{
    const TempFile system("2 1 0 1\n1 2 0 1\n");
    const RunResult run = runItersolve({system.path()}, "0\n-1\n");
    EXPECT_EQ(run.err, "Failed to run the algorithm!\nNo convergence within 100 sweeps\n");
    EXPECT_EQ(run.status, 100);
    EXPECT_NE(run.out.find(PRECISION_PROMPT + "-5.000000e-01, -5.000000e-01, \n"),
              std::string::npos);
    EXPECT_EQ(run.out.find("Result:"), std::string::npos);
    const std::string lastIterateAndClosing = "7.888609e-31, 7.888609e-31, \n" + CLOSING_100;
    EXPECT_EQ(run.out.substr(run.out.size() - lastIterateAndClosing.size()), lastIterateAndClosing);
}

TEST(Dialogue, NonFiniteResultEndsWithStatus100)
{
    const TempFile system("0 1\n");
    expectRun(runItersolve({system.path()}, "\n0.001\n"),
              "Data successfully loaded\nMatrix A:\n0.000000e+00, \nVector b:\n1.000000e+00, \n"
              "Vector x:\n0.000000e+00, \n" +
                  MENU + DEFAULTING + PRECISION_PROMPT + "inf, \ninf, \n" + CLOSING_100,
              "Failed to run the algorithm!\n"
              "The iteration produced a value that is not a finite number\n",
              100);
}

TEST(Dialogue, MergedOutputShowsPromptsBeforeTheirErrors)
{
    const RunResult run = runItersolve({PLAIN_2X2}, "x1\nabc\n0.001\n", true);
    EXPECT_EQ(run.out, SHOWN_2X2 + MENU + REFUSED_METHOD + PRECISION_PROMPT + INVALID_PRECISION +
                           GAUSS_SEIDEL_2X2 + CLOSING_0);
}

} // namespace

// The real binary, driven through its arguments and standard input.
#include "support/case_names.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

// The output of a run on the 2x2 example that is stopped by the end of input at the menu.
const std::string SHOWN_UNTIL_MENU = SHOWN_2X2 + MENU + CLOSING_0;

// The text ends in RETRY, so it fits runs that go on to ask for another path. A run with every
// answer on the command line ends differently, and its test spells that text out.
std::string failedToOpen(const std::string& path)
{
    return "Failed to open file \"" + path + "\"\n" + RETRY;
}

// All three checks are EXPECTs, so a wrong status still shows the output and the diagnostics
// beside it. GoogleTest reports a failure at these lines, not at the caller's, so a test that
// calls this several times has to be told apart by the texts.
void expectRun(const RunResult& run, const std::string& out, const std::string& err, int status)
{
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, status);
}

// Standard input is empty, so the run ends at the menu. That counts as an orderly end with status
// 0, although nothing was solved.
TEST(Driver, PathFromTheCommandLine)
{
    expectRun(runItersolve({PLAIN_2X2}, ""), SHOWN_UNTIL_MENU, "", 0);
}

// The last argument names a file that does not exist: had it been opened, a diagnostic would stand
// in the error output, which is expected empty.
TEST(Driver, FurtherArgumentsAreIgnored)
{
    expectRun(runItersolve({PLAIN_2X2, "x", "/nonexistent"}, ""), SHOWN_UNTIL_MENU, "", 0);
}

TEST(Driver, PathFromThePrompt)
{
    expectRun(runItersolve({}, PLAIN_2X2 + "\n"), PATH_PROMPT + SHOWN_UNTIL_MENU, "", 0);
}

// The closing line is missing because no load was tried yet. After a failed load the same end of
// input does write it, with status 1.
TEST(Driver, EndOfInputAtTheFirstPromptEndsWithoutClosingLine)
{
    expectRun(runItersolve({}, ""), PATH_PROMPT, "", 0);
}

TEST(Driver, EmptyOrNulLineAtTheFirstPromptEndsWithoutClosingLine)
{
    // The good path on the second line is bait: a run that read on after the empty line would load
    // it and show the system.
    expectRun(runItersolve({}, "\n" + PLAIN_2X2 + "\n"), PATH_PROMPT, "", 0);
    // The length 1 is needed, since a string built from the bare literal would stop at the NUL and
    // be empty. The NUL ends the line for the program too, so the path right behind it is not
    // taken.
    expectRun(runItersolve({}, std::string("\0", 1) + PLAIN_2X2 + "\n"), PATH_PROMPT, "", 0);
}

// Nothing was solved, and a script must be able to tell.
TEST(Driver, GivingUpAfterAFailedLoadEndsWithStatus1)
{
    // An empty line and the end of input both count as giving up at the retry prompt.
    for (const std::string input : {"\n", ""})
        expectRun(runItersolve({"/nonexistent/a.txt"}, input), CLOSING_1,
                  failedToOpen("/nonexistent/a.txt"), 1);
}

// With the file and every answer on the command line nothing is read from standard input: a
// file that cannot be loaded ends the run, with status 1, instead of asking for another path.
TEST(Driver, AFailedLoadWithEveryAnswerGivenEndsTheRun)
{
    const std::string defect = examplePath("defect_short_row.txt");
    // This ends without RETRY, which is how the test sees that no other path was asked for.
    const std::string failed =
        "Illegal line length found in line 2\nFailed to load data from file.\n";
    // The cases differ in what makes the answers complete: method and precision together, or
    // --analyze alone. With --quiet the closing line goes as well, so its expected output is
    // empty.
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--method=0", "--precision=1e-6", "--quiet", defect}, "", failed},
        {{"--method=gauss-seidel", "--precision=1e-6", defect}, CLOSING_1, failed},
        {{"--analyze", defect}, CLOSING_1, failed},
        {{"--method=0", "--precision=1e-6", "/nonexistent/a.txt"},
         CLOSING_1,
         "Failed to open file \"/nonexistent/a.txt\"\nFailed to load data from file.\n"},
    };
    for (const auto& c : cases) {
        // Standard input holds a good path that must stay unread; were it taken, the 2x2 system
        // would appear in the output and the status would not be 1.
        expectRun(runItersolve(c.arguments, PLAIN_2X2 + "\n"), c.out, c.err, 1);
    }
    // An answer still to be asked for at a prompt: another path is asked for as before.
    expectRun(runItersolve({"--method=0", defect}, PLAIN_2X2 + "\n1e-3\n"),
              SHOWN_2X2 + PRECISION_PROMPT + JACOBI_2X2 + CLOSING_0,
              "Illegal line length found in line 2\n" + RETRY, 0);
}

TEST(Driver, TwoBadFilesThenAGoodOne)
{
    const TempFile shortRow("4 1 1\n1 3\n");
    const RunResult run =
        runItersolve({"/nonexistent/a.txt"}, shortRow.path() + "\n" + PLAIN_2X2 + "\n");
    // Each failure writes its own diagnostic and RETRY to the error output. Once a file loads, the
    // earlier failures leave no mark on the status, which is 0.
    expectRun(run, SHOWN_UNTIL_MENU,
              failedToOpen("/nonexistent/a.txt") + "Illegal line length found in line 2\n" + RETRY,
              0);
}

// An empty argument differs from none at all: the path prompt is not shown, and the empty name is
// tried and fails.
TEST(Driver, EmptyFirstArgumentIsTakenAsThePath)
{
    expectRun(runItersolve({""}, ""), CLOSING_1, failedToOpen(""), 1);
}

TEST(Driver, TypedPathKeepsItsBlanks)
{
    // The leading blank makes this another name, which does not exist. The second line feed is the
    // empty line that gives up at the retry.
    expectRun(runItersolve({}, " " + PLAIN_2X2 + "\n\n"), PATH_PROMPT + CLOSING_1,
              failedToOpen(" " + PLAIN_2X2), 1);
}

TEST(Driver, LongCommandLinePathIsCutTo4096Bytes)
{
    // Of the 5000 characters the diagnostic must show the first 4096, which is how the cut becomes
    // visible.
    const std::string longPath(5000, 'p');
    expectRun(runItersolve({longPath}, "\n"), CLOSING_1, failedToOpen(longPath.substr(0, 4096)), 1);
}

TEST(Driver, LongTypedPathIsCutAndTheRestOfTheLineThrownAway)
{
    const std::string longPath(5000, 'p');
    // The 904 characters past the cut must go with their line. Left in the input, they would be
    // taken as the next path and bring a second failure before the good file is reached.
    expectRun(runItersolve({}, longPath + "\n" + PLAIN_2X2 + "\n"), PATH_PROMPT + SHOWN_UNTIL_MENU,
              failedToOpen(longPath.substr(0, 4096)), 0);
}

// With the last argument true both streams arrive in run.out, so their order can be compared,
// which two separate captures cannot show. A prompt still held in a buffer when the diagnostic is
// written would come out after it and fail here.
TEST(Driver, MergedOutputKeepsProgramOrder)
{
    const RunResult run = runItersolve({}, "/nonexistent/a.txt\n" + PLAIN_2X2 + "\n", true);
    EXPECT_EQ(run.out, PATH_PROMPT + failedToOpen("/nonexistent/a.txt") + SHOWN_UNTIL_MENU);
}

// A directory gets past the opening and fails at the read, so the message differs from that of a
// missing file and carries the system's reason. The dialogue then goes on to RETRY as usual.
TEST(Driver, ADirectoryIsAFileThatCannotBeRead)
{
    expectRun(runItersolve({"/"}, "\n"), CLOSING_1,
              "Failed to read file \"/\": Is a directory\n" + RETRY, 1);
}

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores, and it must be unique within the suite.
struct LostOutputCase {
    const char* name;
    std::string input;
};

class LostOutput : public testing::TestWithParam<LostOutputCase> {};

// Whatever the run would have answered (0, or 100 without a result), output that could not be
// written makes it a failure.
TEST_P(LostOutput, EndsWithStatus1AndTheReason)
{
    // On Linux, /dev/full takes the open but fails writes with "No space left on device".
    const RunResult run = runItersolveWritingTo("/dev/full", {PLAIN_2X2}, GetParam().input);
    const std::string lost = "Failed to write the output: No space left on device\n";
    // The comparison covers the end of the text, because a run without convergence may write its
    // own diagnostic first. The min keeps the start at 0 or above when the text is shorter than
    // expected; otherwise the unsigned difference would wrap and substr would throw.
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), lost.size())), lost);
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Driver, LostOutput,
                         testing::Values(LostOutputCase{"Solved", "0\n1e-3\n"},
                                         LostOutputCase{"EndOfInputAtTheMenu", ""},
                                         LostOutputCase{"NoConvergence", "0\n-1\n"}),
                         case_names::byName);

// The announcement comes before the loading message, and vector x shows the guess 0.1, 0.6 where a
// file without one shows zeros.
TEST(Driver, FileWithInitialGuessAnnouncesIt)
{
    expectRun(runItersolve({examplePath("initial_guess_2x2.txt")}, ""),
              "Optional parameters are being used\n"
              "Data successfully loaded\nMatrix A:\n"
              "4.000000e+00, 1.000000e+00, \n1.000000e+00, 3.000000e+00, \n"
              "Vector b:\n1.000000e+00, 2.000000e+00, \n"
              "Vector x:\n1.000000e-01, 6.000000e-01, \n" +
                  MENU + CLOSING_0,
              "", 0);
}

// The path is on the command line, so the input starts with the answer to the method menu.
RunResult solve2x2(const std::string& input) { return runItersolve({PLAIN_2X2}, input); }

TEST(Dialogue, TypicalGaussSeidelRun)
{
    expectRun(solve2x2("1\n0.001\n"),
              SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0, "", 0);
}

// Path, method and precision all come through one stream here, so a prompt that took more than its
// own answer would starve the next.
TEST(Dialogue, TypicalJacobiRunWithTypedPath)
{
    expectRun(runItersolve({}, PLAIN_2X2 + "\n0\n0.001\n"),
              PATH_PROMPT + SHOWN_2X2 + MENU + PRECISION_PROMPT + JACOBI_2X2 + CLOSING_0, "", 0);
}

// The expected output is pieced together from chosen, the precision prompt and iterates, so
// iterates has to hold everything from that prompt to the closing line.
struct MethodCase {
    const char* name;
    std::string input;
    std::string chosen; // what follows the menu up to the precision prompt
    std::string err;
    std::string iterates;
};

class MethodPrompt : public testing::TestWithParam<MethodCase> {};

// The menu reads one character at a time. 0 and 1 choose, a line feed or NUL takes Jacobi by
// default, and others are refused one by one. So "ab1" gives two refusals and then Gauss-Seidel,
// while "x" is refused and its own line feed then defaults.
TEST_P(MethodPrompt, JudgesEachCharacterOnItsOwn)
{
    const MethodCase& c = GetParam();
    expectRun(solve2x2(c.input),
              SHOWN_2X2 + MENU + c.chosen + PRECISION_PROMPT + c.iterates + CLOSING_0, c.err, 0);
}

// The NUL case needs its length, 8, because the literal would otherwise end at its first
// character. The line feed after that NUL is left for the precision prompt, which passes over it.
// In "01e-3" the 0 is the method and "1e-3" remains as the precision.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, MethodPrompt,
    testing::Values(MethodCase{"EmptyLineDefaultsToJacobi", "\n0.001\n", DEFAULTING, "",
                               JACOBI_2X2},
                    MethodCase{"NulDefaultsToJacobi", std::string("\0\n0.001\n", 8), DEFAULTING, "",
                               JACOBI_2X2},
                    MethodCase{"LetterIsRefusedThenTheLineFeedDefaults", "x\n0.001\n", DEFAULTING,
                               REFUSED_METHOD, JACOBI_2X2},
                    MethodCase{"DigitOutsideTheMenuIsRefused", "2\n0.001\n", DEFAULTING,
                               REFUSED_METHOD, JACOBI_2X2},
                    MethodCase{"EachWrongCharacterIsRefused", "ab1\n0.001\n", "",
                               REFUSED_METHOD + REFUSED_METHOD, GAUSS_SEIDEL_2X2},
                    MethodCase{"RestOfTheLineIsThePrecision", "01e-3\n", "", "", JACOBI_2X2}),
    case_names::byName);

// A zero on the diagonal under Jacobi: the values are infinities and nans long before the sweeps
// run out, and the reason says so rather than that the precision was not met.
TEST(Dialogue, ValuesThatAreNotFiniteAtTheLimitAreToldAsSuch)
{
    // The first row has 0 on the diagonal, so the first sweep, from a guess of zeros, already
    // divides 2 by 0 and gives inf.
    const TempFile system("0 1 1 2\n1 4 1 6\n1 1 4 6\n");
    const RunResult run = runItersolve({system.path()}, "0\n1e-6\n");
    EXPECT_EQ(run.err, "Failed to run the algorithm!\n"
                       "The iteration produced a value that is not a finite number\n");
    // The system takes 9 lines: the loading message, three headings, three matrix rows and one
    // line each for b and x. The closing adds 2, an empty line and its text. A "Result:" line
    // would upset the count.
    EXPECT_EQ(run.status, 100);
    // the shown system, the menu and the prompt, every one of the 100 iterates, the closing line
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 9 + 4 + 100 + 2);
}

// The end of input is not an empty line: no default is taken and the precision prompt does not
// appear. Characters refused before it do not change the status.
TEST(Dialogue, EndOfInputAtTheMethodPrompt)
{
    expectRun(solve2x2(""), SHOWN_2X2 + MENU + CLOSING_0, "", 0);
    expectRun(solve2x2("xy"), SHOWN_2X2 + MENU + CLOSING_0, REFUSED_METHOD + REFUSED_METHOD, 0);
}

TEST(Dialogue, EndOfInputAtThePrecisionPrompt)
{
    // The second input ends without a line feed, so the end of input is met while the refused line
    // is being thrown away; one complaint is still written.
    expectRun(solve2x2("1\n"), SHOWN_2X2 + MENU + PRECISION_PROMPT + CLOSING_0, "", 0);
    expectRun(solve2x2("1\nabc"), SHOWN_2X2 + MENU + PRECISION_PROMPT + CLOSING_0,
              INVALID_PRECISION, 0);
}

TEST(Dialogue, PrecisionIsAskedAgainAfterALineWithoutNumber)
{
    // The refused line counts as a whole: "abc def" brings one complaint, not one for each word.
    // The empty line and the blanks before 0.001 are passed over silently.
    const RunResult run = solve2x2("1\nabc def\n\n  0.001\n");
    expectRun(run, SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0,
              INVALID_PRECISION, 0);
}

// A thrown-away line ends at a NUL as at a line feed: what follows it is the next input.
TEST(Dialogue, ALineWithoutNumberIsThrownAwayUpToANul)
{
    // The 0.5 behind the NUL is the precision in force, and the 0.001 stays unread. The first
    // sweep moves x by (0.25, 0.583), which is too much; the second moves it by about (-0.146,
    // 0.049), so the run stops after two iterates.
    const RunResult run = solve2x2("1\nabc" + std::string(1, '\0') + " 0.5\n0.001\n");
    expectRun(run,
              SHOWN_2X2 + MENU + PRECISION_PROMPT +
                  "2.500000e-01, 5.833333e-01, \n1.041667e-01, 6.319444e-01, \n"
                  "Result:\n1.041667e-01, 6.319444e-01, \n" +
                  CLOSING_0,
              INVALID_PRECISION, 0);
}

// For A = ((2, 1), (1, 2)), b = 0 and the guess (1, 1), Jacobi's iterate k is (-1/2)^k in both
// places and changes them by 3 * 2^-k, so the precision 2^-98 is met on the 100th sweep
// exactly: its iterate, 2^-100, is the result, not the 99th.
TEST(Dialogue, ConvergenceOnTheLastSweepReportsItsIterate)
{
    // Sweep 99 changes each value by 3 * 2^-99, 1.5 times the precision, and sweep 100 by 3 *
    // 2^-100, 0.75 times it. The hexadecimal form states the power of two exactly.
    const TempFile system("2 1 0 1\n1 2 0 1\n");
    const RunResult run = runItersolve({system.path()}, "0\n0x1p-98\n");
    const std::string ending = "-1.577722e-30, -1.577722e-30, \n7.888609e-31, 7.888609e-31, \n"
                               "Result:\n7.888609e-31, 7.888609e-31, \n" +
                               CLOSING_0;
    // This has to stop the test when it fails, as the subtraction in the next line would wrap
    // around on a shorter output.
    ASSERT_GE(run.out.size(), ending.size());
    EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, NoConvergenceEndsWithStatus100)
{
    // The iterates do shrink towards zero, but a precision of -1 lies below the size of any
    // change, so the run uses up its 100 sweeps.
    const TempFile system("2 1 0 1\n1 2 0 1\n");
    const RunResult run = runItersolve({system.path()}, "0\n-1\n");
    EXPECT_EQ(run.err, "Failed to run the algorithm!\nNo convergence within 100 sweeps\n");
    EXPECT_EQ(run.status, 100);
    EXPECT_NE(run.out.find(PRECISION_PROMPT + "-5.000000e-01, -5.000000e-01, \n"),
              std::string::npos);
    EXPECT_EQ(run.out.find("Result:"), std::string::npos);
    // The value is 2^-100, the 100th iterate: it stands directly before the closing line, which
    // also shows that no sweep is left out at the limit.
    const std::string lastIterateAndClosing = "7.888609e-31, 7.888609e-31, \n" + CLOSING_100;
    EXPECT_EQ(run.out.substr(run.out.size() - lastIterateAndClosing.size()), lastIterateAndClosing);
}

TEST(Dialogue, NonFiniteResultEndsWithStatus100)
{
    // The one equation is 0 * x = 1. Both sweeps give 1/0 = inf, and the change between them, inf
    // - inf, is a nan. The run ends there after two iterates, not at the limit as for the 3x3
    // system above, and writes no result.
    const TempFile system("0 1\n");
    expectRun(runItersolve({system.path()}, "\n0.001\n"),
              "Data successfully loaded\nMatrix A:\n0.000000e+00, \nVector b:\n1.000000e+00, \n"
              "Vector x:\n0.000000e+00, \n" +
                  MENU + DEFAULTING + PRECISION_PROMPT + "inf, \ninf, \n" + CLOSING_100,
              "Failed to run the algorithm!\n"
              "The iteration produced a value that is not a finite number\n",
              100);
}

// The refused x is answered in place, without the menu being written again, and the complaint
// about abc follows the precision prompt.
TEST(Dialogue, MergedOutputShowsPromptsBeforeTheirErrors)
{
    const RunResult run = runItersolve({PLAIN_2X2}, "x1\nabc\n0.001\n", true);
    EXPECT_EQ(run.out, SHOWN_2X2 + MENU + REFUSED_METHOD + PRECISION_PROMPT + INVALID_PRECISION +
                           GAUSS_SEIDEL_2X2 + CLOSING_0);
}

// The values written after "Result:", or nothing when there is no result.
std::vector<double> resultOf(const std::string& out)
{
    std::vector<double> values;
    const std::size_t at = out.find("Result:\n");
    if (at == std::string::npos)
        return values;
    // The 8 is the length of "Result:\n"; the piece taken runs from there to the next line feed,
    // so the closing line stays out.
    std::istringstream line(out.substr(at + 8, out.find('\n', at + 8) - at - 8));
    // Each value is followed by a comma and a blank, so the last piece is a lone blank. It has to
    // be skipped, because std::stod throws on text without a number.
    for (std::string value; std::getline(line, value, ',');)
        if (value.find_first_not_of(' ') != std::string::npos)
            values.push_back(std::stod(value));
    return values;
}

const std::string NO_CONVERGENCE =
    "Failed to run the algorithm!\nNo convergence within 100 sweeps\n";

struct ExampleCase {
    const char* name;
    std::string file;
    std::string input;
    int status;
    std::string err;
    std::vector<double> solution; // what the result approximates; empty when there is none
};

class Examples : public testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, BehaveAsDocumented)
{
    const ExampleCase& c = GetParam();
    const RunResult run = runItersolve({examplePath(c.file)}, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const std::string closing = "\nReturning with code " + std::to_string(c.status) + "\n";
    EXPECT_EQ(run.out.substr(run.out.size() - closing.size()), closing);
    const std::vector<double> result = resultOf(run.out);
    // This guards the indexing below. For the cases without a solution it also checks that no
    // result was written.
    ASSERT_EQ(result.size(), c.solution.size());
    // The margin is wider than the 1e-7 asked for, since the precision bounds the change made by a
    // sweep and not the distance from the solution.
    for (std::size_t k = 0; k < result.size(); ++k)
        EXPECT_NEAR(result[k], c.solution[k], 1e-5) << "value " << k;
}

// The same file under both methods shows that the choice decides: gauss_seidel_only.txt converges
// to ones with 1 and runs to the limit with 0. For the 2x2 system, 4/11 + 7/11 = 1 and 1/11 +
// 21/11 = 2. ShortRow needs its empty line to give up at the retry.
INSTANTIATE_TEST_SUITE_P(
    Shipped, Examples,
    testing::Values(
        ExampleCase{
            "InitialGuess", "initial_guess_2x2.txt", "1\n1e-7\n", 0, "", {1.0 / 11, 7.0 / 11}},
        ExampleCase{"ThreeEquationsJacobi", "three_equations.txt", "0\n1e-7\n", 0, "", {1, 1, 1}},
        ExampleCase{
            "ThreeEquationsGaussSeidel", "three_equations.txt", "1\n1e-7\n", 0, "", {1, 1, 1}},
        ExampleCase{"GaussSeidelSolves", "gauss_seidel_only.txt", "1\n1e-7\n", 0, "", {1, 1, 1}},
        ExampleCase{"JacobiDoesNot", "gauss_seidel_only.txt", "0\n1e-7\n", 100, NO_CONVERGENCE, {}},
        ExampleCase{"BeyondTheLimitJacobi",
                    "beyond_iteration_limit.txt",
                    "0\n1e-6\n",
                    100,
                    NO_CONVERGENCE,
                    {}},
        ExampleCase{"BeyondTheLimitGaussSeidel",
                    "beyond_iteration_limit.txt",
                    "1\n1e-6\n",
                    100,
                    NO_CONVERGENCE,
                    {}},
        ExampleCase{"ShortRow",
                    "defect_short_row.txt",
                    "\n",
                    1,
                    "Illegal line length found in line 2\n" + RETRY,
                    {}}),
    case_names::byName);

} // namespace

namespace {

using case_names::PrintTo;

TEST(Options, HelpWritesTheUsageAndStartsNothing)
{
    // The path on standard input would be there for a dialogue to take; the check for "Please
    // enter" shows that none began.
    const RunResult run = runItersolve({"--help"}, PLAIN_2X2 + "\n");
    EXPECT_EQ(run.out.rfind("Usage: itersolve [OPTION]... [FILE]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  or:  itersolve --version\n"), std::string::npos);
    for (const char* option :
         {"--method NAME", "--precision E", "--digits N", "--plot PICTURE.svg", "--report RUN.json",
          "jacobi (0), gauss-seidel (1), sor, weighted-jacobi,", "--omega W", "--weight W",
          "--output RESULT"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find("  100  the iteration found no result\n"), std::string::npos);
    EXPECT_NE(run.out.find("Full documentation: man itersolve\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Please enter"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// What --help and --version write is output like any other: lost on a full device, it is a
// failure, not a silent success.
TEST(Options, HelpAndVersionOnAFullDeviceFail)
{
    for (const char* option : {"--help", "--version"}) {
        const RunResult run = runItersolveWritingTo("/dev/full", {option}, "");
        EXPECT_EQ(run.err, "Failed to write the output: No space left on device\n") << option;
        EXPECT_EQ(run.status, 1) << option;
    }
}

TEST(Options, VersionWritesTheVersionAndTheLicence)
{
    const RunResult run = runItersolve({"--version"}, "");
    // The inner find gives the end of the first line and the outer one that of the second, so
    // exactly two lines are compared, line feeds included.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1) + 1),
              "itersolve 1.2.0\nCopyright (c) 2026 The itersolve authors\n");
    EXPECT_NE(run.out.find("License MIT"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// An argument with two dashes that is no option is a slip, not a path: a usage error that names
// it; after "--" it is a path all the same. Other arguments are paths, "-x" among them.
TEST(Options, AnArgumentWithTwoDashesIsAnOptionOrAPathAfterTheirEnd)
{
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    expectRun(runItersolve({"--foo"}, ""), "", "itersolve: unrecognized option '--foo'\n" + hint,
              2);
    // A lone "-x" is a path and does not end the options, so the slip after it is still caught.
    expectRun(runItersolve({"-x", "--foo"}, ""), "",
              "itersolve: unrecognized option '--foo'\n" + hint, 2);
    expectRun(runItersolve({"--help=x"}, ""), "",
              "itersolve: unrecognized option '--help=x'\n" + hint, 2);
    // The slip stops the run before the system is loaded, although everything else needed for a
    // solve is given: the output stays empty.
    expectRun(runItersolve({"--max-iter=500", "--method=0", "--precision=1e-6", PLAIN_2X2}, ""), "",
              "itersolve: unrecognized option '--max-iter=500'\n" + hint, 2);
    expectRun(runItersolve({"-x"}, ""), CLOSING_1, failedToOpen("-x"), 1);
    expectRun(runItersolve({"--", "--foo"}, ""), CLOSING_1, failedToOpen("--foo"), 1);
    // The first argument after "--" is the path and "--quiet" is a further one, ignored: the
    // closing line is still written.
    expectRun(runItersolve({"--method=0", "--", "--help", "--quiet"}, ""), CLOSING_1,
              failedToOpen("--help"), 1);
    // --help anywhere still helps.
    EXPECT_EQ(runItersolve({"--foo", "--help"}, "").status, 0);
}

// A repeated option is refused, whichever its forms: the run could only take one of them.
TEST(Options, AnOptionGivenTwiceIsAUsageError)
{
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    // The pairs mix joined and separate forms, places before and after the path, and equal values:
    // giving --plot the same picture twice is refused too.
    for (const auto& [arguments, option] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--report=/nonexistent/a.json", "--report=b.json", PLAIN_2X2}, "--report"},
             {{"--plot", "a.svg", "--plot=a.svg", PLAIN_2X2}, "--plot"},
             {{"--method=0", PLAIN_2X2, "--method", "1"}, "--method"},
             {{"--quiet", "--quiet", PLAIN_2X2}, "--quiet"}})
        expectRun(runItersolve(arguments, ""), "",
                  "itersolve: option '" + option + "' given more than once\n" + hint, 2);
}

TEST(Options, CountInAnyPosition)
{
    const RunResult help = runItersolve({"--help"}, "");
    expectRun(runItersolve({PLAIN_2X2, "x", "--help"}, ""), help.out, "", 0);
    const RunResult version = runItersolve({"--version"}, "");
    // The "-x" would be a path on its own, but it is not tried: --version wins, and no diagnostic
    // appears.
    expectRun(runItersolve({"-x", "--version"}, ""), version.out, "", 0);
}

// -h and -V are --help and --version, as GNU tools have them; after "--" they are paths.
TEST(Options, ShortHelpAndVersion)
{
    const RunResult help = runItersolve({"--help"}, "");
    expectRun(runItersolve({"-h"}, PLAIN_2X2 + "\n"), help.out, "", 0);
    expectRun(runItersolve({PLAIN_2X2, "-h"}, ""), help.out, "", 0);
    const RunResult version = runItersolve({"--version"}, "");
    expectRun(runItersolve({"-V"}, ""), version.out, "", 0);
    expectRun(runItersolve({"--", "-h"}, ""), CLOSING_1, failedToOpen("-h"), 1);
}

// "-" reads the system from standard input, which then cannot hold the answers too; a file
// written never replaces the file behind standard input.
TEST(Options, TheSystemFromStandardInput)
{
    expectRun(runItersolve({"--method=1", "--precision=1e-3", "-"}, "4 1 1\n1 3 2\n"),
              SHOWN_2X2 + GAUSS_SEIDEL_2X2 + CLOSING_0, "", 0);
    const std::string hint = "Try 'itersolve --help' for more information.\n";
    const std::string needsAnswers = "itersolve: the system comes from standard input (-): give "
                                     "--method and --precision, or --analyze alone\n" +
                                     hint;
    // The refusal comes before the system is shown, so the output is empty even though standard
    // input holds a complete one.
    expectRun(runItersolve({"-"}, "4 1 1\n1 3 2\n"), "", needsAnswers, 2);
    expectRun(runItersolve({"--method=1", "-"}, "4 1 1\n1 3 2\n"), "", needsAnswers, 2);
    const TempFile system("4 1 1\n1 3 2\n");
    // Standard input is the very file that --output names, while the path argument is just "-", so
    // comparing names would not reveal the clash.
    const RunResult run =
        runItersolveWith(RunSetting{system.path()},
                         {"--method=1", "--precision=1e-3", "--output", system.path(), "-"}, "");
    EXPECT_EQ(run.err,
              "Failed to write the result file \"" + system.path() + "\": it is the system file\n");
    EXPECT_EQ(run.status, 1);
    // The refusal must come before the file is opened for writing, or its contents would already
    // be gone.
    EXPECT_EQ(contentsOf(system.path()), "4 1 1\n1 3 2\n");
}

TEST(Options, PlotWithoutItsFileIsAUsageError)
{
    expectRun(runItersolve({"--plot"}, ""), "",
              "itersolve: option '--plot' requires an argument\n"
              "Try 'itersolve --help' for more information.\n",
              2);
}

struct PlotCase {
    const char* name;
    std::vector<std::string> arguments; // PLOT stands for the picture's path
    std::vector<std::string> plain;     // the same run without the option
    std::string input;
};

class PlotOption : public testing::TestWithParam<PlotCase> {};

// The option changes nothing the program writes or answers; it only adds the picture.
TEST_P(PlotOption, WritesThePictureAndNothingElseChanges)
{
    const PlotCase& c = GetParam();
    const TempFile picture("", ".svg");
    std::vector<std::string> arguments;
    // The picture's path is known only once the test has made its temporary file, so the cases
    // carry a placeholder, either alone or joined to the option.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "PLOT"          ? picture.path()
                            : argument == "--plot=PLOT" ? "--plot=" + picture.path()
                                                        : argument);
    // The run without the option supplies the expected output, diagnostics and status, so the
    // cases need no transcripts of their own.
    const RunResult plain = runItersolve(c.plain, c.input);
    const RunResult plotted = runItersolve(arguments, c.input);
    expectRun(plotted, plain.out, plain.err, plain.status);
    const std::string svg = contentsOf(picture.path());
    // The XML declaration at the start and the closing tag show that the picture was written
    // through to its end.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
}

// NoConvergence ends with status 100 and must still leave a picture. In JoinedPathFromThePrompt
// the path is followed by an empty line, which takes Jacobi, and by the precision 1.
INSTANTIATE_TEST_SUITE_P(
    Options, PlotOption,
    testing::Values(
        PlotCase{"Separate", {"--plot", "PLOT", PLAIN_2X2}, {PLAIN_2X2}, "1\n0.001\n"},
        PlotCase{"Joined", {"--plot=PLOT", PLAIN_2X2}, {PLAIN_2X2}, "0\n0.001\n"},
        PlotCase{"PathFromThePrompt", {"--plot", "PLOT"}, {}, PLAIN_2X2 + "\n1\n1e-3\n"},
        PlotCase{"JoinedPathFromThePrompt", {"--plot=PLOT"}, {}, PLAIN_2X2 + "\n\n1\n"},
        PlotCase{"NoConvergence",
                 {"--plot", "PLOT", examplePath("beyond_iteration_limit.txt")},
                 {examplePath("beyond_iteration_limit.txt")},
                 "0\n1e-6\n"},
        PlotCase{"FurtherArgumentsIgnored",
                 {"--plot", "PLOT", PLAIN_2X2, "-foo"},
                 {PLAIN_2X2, "-foo"},
                 "1\n0.001\n"},
        PlotCase{"AfterThePath", {PLAIN_2X2, "--plot", "PLOT"}, {PLAIN_2X2}, "1\n1e-3\n"},
        PlotCase{"JoinedAfterThePath", {PLAIN_2X2, "x", "--plot=PLOT"}, {PLAIN_2X2}, "1\n1e-3\n"}),
    case_names::byName);

TEST(Options, NoPictureWhenTheRunEndsBeforeAnySweep)
{
    // The file starts with known contents, so even emptying it would be noticed. One run ends at
    // the menu, the other at a failed load.
    const TempFile picture("left alone", ".svg");
    expectRun(runItersolve({"--plot", picture.path(), PLAIN_2X2}, ""), SHOWN_2X2 + MENU + CLOSING_0,
              "", 0);
    expectRun(runItersolve({"--plot", picture.path(), "/nonexistent/a.txt"}, ""), CLOSING_1,
              failedToOpen("/nonexistent/a.txt"), 1);
    EXPECT_EQ(contentsOf(picture.path()), "left alone");
}

} // namespace

// The real binary, driven through its arguments and standard input.
#include "support/run_binary.h"
#include "support/streams.h"

#include <gtest/gtest.h>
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
    expectRun(runItersolve({PLAIN_2X2}, ""), SHOWN_2X2 + CLOSING_0, "", 0);
}

TEST(Driver, FurtherArgumentsAreIgnored)
{
    expectRun(runItersolve({PLAIN_2X2, "--help", "x"}, ""), SHOWN_2X2 + CLOSING_0, "", 0);
}

TEST(Driver, PathFromThePrompt)
{
    expectRun(runItersolve({}, PLAIN_2X2 + "\n"), PATH_PROMPT + SHOWN_2X2 + CLOSING_0, "", 0);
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
    const RunResult run = runItersolve({"/nonexistent/a.txt"}, shortRow.path() + "\n" + PLAIN_2X2 + "\n");
    expectRun(run, SHOWN_2X2 + CLOSING_0,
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
    expectRun(runItersolve({longPath}, "\n"), CLOSING_0, failedToOpen(longPath.substr(0, 4096)),
              0);
}

TEST(Driver, LongTypedPathIsCutAndTheRestOfTheLineThrownAway)
{
    const std::string longPath(5000, 'p');
    expectRun(runItersolve({}, longPath + "\n" + PLAIN_2X2 + "\n"),
              PATH_PROMPT + SHOWN_2X2 + CLOSING_0, failedToOpen(longPath.substr(0, 4096)), 0);
}

TEST(Driver, MergedOutputKeepsProgramOrder)
{
    const RunResult run = runItersolve({}, "/nonexistent/a.txt\n" + PLAIN_2X2 + "\n", true);
    EXPECT_EQ(run.out, PATH_PROMPT + failedToOpen("/nonexistent/a.txt") + SHOWN_2X2 + CLOSING_0);
}

TEST(Driver, FileWithInitialGuessAnnouncesIt)
{
    const TempFile guess("4 1 1 0.1\n1 3 2 0.6\n");
    expectRun(runItersolve({guess.path()}, ""),
              "Optional parameters are being used\n"
              "Data successfully loaded\nMatrix A:\n"
              "4.000000e+00, 1.000000e+00, \n1.000000e+00, 3.000000e+00, \n"
              "Vector b:\n1.000000e+00, 2.000000e+00, \n"
              "Vector x:\n1.000000e-01, 6.000000e-01, \n" + CLOSING_0,
              "", 0);
}

} // namespace

// Sessions with the real binary answered prompt by prompt: at a pseudo-terminal, where the
// line discipline echoes what is typed and writes each line feed as CR LF, and through pipes,
// where a prompt that stayed in a buffer would leave the answer waiting forever.
#include "support/interactive.h"
#include "support/transcripts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Mode = InteractiveRun::Mode;

// How text written by the program, or typed and echoed, shows on the terminal.
std::string onTerminal(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}

TEST(Terminal, WholeSessionWithAMistypedPathAndMethod)
{
    InteractiveRun run(Mode::TERMINAL, {});
    ASSERT_TRUE(run.waitForOutput(onTerminal(PATH_PROMPT)));
    run.type("/nonexistent/a.txt\n");
    ASSERT_TRUE(run.waitForOutput(onTerminal(RETRY)));
    run.type(PLAIN_2X2 + "\n");
    ASSERT_TRUE(run.waitForOutput(onTerminal(MENU)));
    run.type("x\n");
    ASSERT_TRUE(run.waitForOutput(onTerminal(PRECISION_PROMPT)));
    run.type("0.001\n");
    ASSERT_TRUE(run.waitForOutput(onTerminal(CLOSING_0)));
    EXPECT_EQ(run.finish(), 0);

    EXPECT_EQ(run.output(),
              onTerminal(PATH_PROMPT + "/nonexistent/a.txt\n" +
                         "Failed to open file \"/nonexistent/a.txt\"\n" + RETRY + PLAIN_2X2 + "\n" +
                         SHOWN_2X2 + MENU + "x\n" + REFUSED_METHOD + DEFAULTING + PRECISION_PROMPT +
                         "0.001\n" + JACOBI_2X2 + CLOSING_0));
}

TEST(Terminal, GaussSeidelOnTheCommandLineExample)
{
    InteractiveRun run(Mode::TERMINAL, {PLAIN_2X2});
    ASSERT_TRUE(run.waitForOutput(onTerminal(MENU)));
    run.type("1\n");
    ASSERT_TRUE(run.waitForOutput(onTerminal(PRECISION_PROMPT)));
    run.type("0.001\n");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.output(), onTerminal(SHOWN_2X2 + MENU + "1\n" + PRECISION_PROMPT + "0.001\n" +
                                       GAUSS_SEIDEL_2X2 + CLOSING_0));
}

TEST(PipedOutput, EachPromptIsWrittenBeforeTheProgramWaits)
{
    InteractiveRun run(Mode::PIPES, {});
    ASSERT_TRUE(run.waitForOutput(PATH_PROMPT));
    run.type("/nonexistent/a.txt\n");
    ASSERT_TRUE(run.waitForError(RETRY));
    run.type(PLAIN_2X2 + "\n");
    ASSERT_TRUE(run.waitForOutput(MENU));
    run.type("1\n");
    ASSERT_TRUE(run.waitForOutput(PRECISION_PROMPT));
    run.type("abc\n");
    ASSERT_TRUE(run.waitForError(INVALID_PRECISION));
    run.type("0.001\n");
    EXPECT_EQ(run.finish(), 0);

    EXPECT_EQ(run.output(),
              PATH_PROMPT + SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0);
    EXPECT_EQ(run.error(),
              "Failed to open file \"/nonexistent/a.txt\"\n" + RETRY + INVALID_PRECISION);
}

// The system file may be a pipe (here the program's own standard input): its rows are read as
// they arrive, and the dialogue goes on from the same pipe.
TEST(PipedOutput, SystemFromAPipeIsReadAsItArrives)
{
    InteractiveRun run(Mode::PIPES, {"/dev/stdin"});
    run.type("4 1 1\n");
    run.type("1 3 2\n");
    ASSERT_TRUE(run.waitForOutput(MENU));
    run.type("1\n");
    ASSERT_TRUE(run.waitForOutput(PRECISION_PROMPT));
    run.type("0.001\n");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.output(), SHOWN_2X2 + MENU + PRECISION_PROMPT + GAUSS_SEIDEL_2X2 + CLOSING_0);
    EXPECT_EQ(run.error(), "");
}

} // namespace

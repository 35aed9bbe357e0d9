/*
 * Checks how lines of numbers become a matrix A, a right-hand side b and a start vector x, or else
 * a diagnostic on the console. The tests pass text to load by way of a temporary file, hand
 * loadFrom a socket that fails part way, and call readMatrixLine directly for the reading of one
 * line into a buffer of fixed width. With w values on the first line, the system has either w - 1
 * plain equations or w - 2 with an initial guess, and the rows that follow decide which. Console
 * texts are compared whole, and a failed load has to leave the three records empty.
 */
#include "reading/system_file.h"

#include "support/case_names.h"
#include "support/streams.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace itersolve;

namespace {

using case_names::PrintTo;

using testing::NanSensitiveDoubleEq;
using testing::Pointwise;

using Rows = std::vector<Row>;

// NaN compares unequal to itself, so expected values that may hold it go through
// NanSensitiveDoubleEq instead of a plain comparison of vectors.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One text and what load makes of it. For a failing case the table stops after err, so the
// defaults below demand empty records and no output.
struct LoadCase {
    const char* name;
    // With three values on the first line, the text means two plain equations if a second full row
    // follows. In "4 1 1\n1 3 x\n" that row is damaged, so the first row stands alone as 4x = 1
    // with the guess 1, and the case expects A {{4}}, b {1}, x {1}.
    std::string text;
    bool loaded;
    std::string err;
    // Holds the n coefficient columns of a row without the right-hand side or the guess, although
    // a loaded Row can be longer.
    Rows A = {};
    std::vector<double> b = {};
    std::vector<double> x = {};
    std::string out = "";
};

// Must stay above LOAD_CASES: objects at namespace scope in one source file are initialised in the
// order they stand, and the table copies this text.
const std::string GUESS_NOTICE = "Optional parameters are being used\n";

// clang-format off
const std::vector<LoadCase> LOAD_CASES = {
    // Layouts and separators.
    {"Plain", "4 1 1\n1 3 2\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"InitialGuess", "4 1 1 0.1\n1 3 2 0.6\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0.1, 0.6}, GUESS_NOTICE},
    {"Commas", "4,1,1\n1, 3, 2\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"NoFinalLineFeed", "4 1 1\n1 3 2", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"EmptyAndBlankLinesSkipped", "\n \t\n4 1 1\n\n   \n1 3 2\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"AnyCharacterSeparates", "2 1x 5\n1;3|4\n", true, "", {{2, 1}, {1, 3}}, {5, 4}, {0, 0}},
    {"OtherNumberForms", "0x1p2 -inf 1e1\n+.5 nan INF\n", true, "", {{4, -inf}, {0.5, nan}}, {10, inf}, {0, 0}},
    {"OneEquation", "2 4\n", true, "", {{2}}, {4}, {0}},
    {"OneEquationWithGuess", "2 4 1\n", true, "", {{2}}, {4}, {1}, GUESS_NOTICE},
    {"LinesAfterTheLastRowIgnored", "4 1 1\n1 3 2\nnot a row at all\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"DamagedLastRowMeansInitialGuess", "4 1 1\n1 3 x\n", true, "", {{4}}, {1}, {1}, GUESS_NOTICE},
    {"LongLastRowMeansInitialGuess", "4 1 1\n1 3 2 7\n", true, "", {{4}}, {1}, {1}, GUESS_NOTICE},
    {"FullFurtherLineMakesAPlainSystem", "4 1 1 0.1\n1 3 2 0.6\n1 2 3 4\n", true, "", {{4, 1, 1}, {1, 3, 2}, {1, 2, 3}}, {0.1, 0.6, 4}, {0, 0, 0}},
    {"FailedFurtherLineKeepsTheGuess", "4 1 1 0.1\n1 3 2 0.6\nend\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0.1, 0.6}, GUESS_NOTICE},

    // Diagnostics, with rows counted rather than physical lines.
    {"EmptyFile", "", false, "Unexpected input on line 0\n"},
    {"OnlyBlankLines", "\n  \n\n", false, "Unexpected input on line 0\n"},
    {"LetterInFirstLine", "4 a 1\n1 3 2\n", false, "Unexpected input on line 0\n"},
    {"TwoCommas", "1,,2\n", false, "Unexpected input on line 0\n"},
    {"BlankThenComma", "1 ,2\n", false, "Unexpected input on line 0\n"},
    {"EndAfterSeparator", "4 1,", false, "Unexpected input on line 0\n"},
    {"ShortRow", "4 1 1\n1 3\n", false, "Illegal line length found in line 2\n"},
    {"ShortRowCountsRowsNotLines", "1 0 0 1\n\n\n0 1 0\n0 0 1 1\n", false, "Illegal line length found in line 2\n"},
    {"LongMiddleRow", "1 0 0 1\n0 1 0 0 9\n0 0 1 1\n", false, "Line 2 contains illegal formatting - please fix!\n"},
    {"LetterInMiddleRow", "1 0 0 1\n0 x 0 0\n0 0 1 1\n", false, "Line 2 contains illegal formatting - please fix!\n"},
    {"FileEndsInMiddleRow", "1 0 0 0 1\n0 1 0 0 1\n", false, "Line 3 contains illegal formatting - please fix!\n"},
    {"ShortFurtherLine", "4 1 1 0.1\n1 3 2 0.6\n1 2\n", false, "Illegal line length found in line 3\n"},

    // Line ends: CRLF and trailing blanks end the line they stand on.
    {"CrLf", "4 1 1\r\n1 3 2\r\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"CrLfWithoutFinalLineEnd", "4 1 1\r\n1 3 2", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"TrailingBlankOnLastLine", "4 1 1\n1 3 2 \n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"TrailingBlanksAtEndOfFile", "4 1 1 \t\r\n1 3 2 \t ", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},
    {"TrailingBlankWithGuess", "4 1 1 0.1\n1 3 2 0.6 \n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0.1, 0.6}, GUESS_NOTICE},
    {"ShortRowThenBlank", "4 1 1\n1 3 \n", false, "Illegal line length found in line 2\n"},
    {"BlankBeforeNextNumberStillSeparates", "4 \t 1 1\n1  3\t2\n", true, "", {{4, 1}, {1, 3}}, {1, 2}, {0, 0}},

    // A single value describes no equation at all.
    {"SingleValue", "5\n", false, "Line 0 holds a single value - a system needs at least one equation!\n"},
};
// clang-format on

class LoadTable : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, ReadsTheRecordsOrReportsTheDefect)
{
    const LoadCase& c = GetParam();
    const TempFile file(c.text);
    CapturedConsole captured;
    Matrix A = createMatrix();
    Vector b = createVector();
    Vector x = createVector();

    EXPECT_EQ(load(file.path().c_str(), A, b, x, captured.console()), c.loaded);

    EXPECT_EQ(captured.err.text(), c.err);
    EXPECT_EQ(captured.out.text(), c.out);
    // Stops the test on a wrong size, because the loop below uses A.n() to index c.A.
    ASSERT_EQ(A.n(), static_cast<int>(c.A.size()));
    for (int k = 0; k < A.n(); ++k) {
        // A stored row can keep the values behind its coefficients: "4 1 1" stays {4, 1, 1} while
        // n is 2. Cutting at n leaves {4, 1} to compare.
        const std::vector<double> firstN(A.data[k].begin(), A.data[k].begin() + A.n());
        EXPECT_THAT(firstN, Pointwise(NanSensitiveDoubleEq(), c.A[k])) << "row " << k;
    }
    // Pointwise also fails when the lengths differ, so after a failed load this proves that b is
    // empty.
    EXPECT_THAT(b.data, Pointwise(NanSensitiveDoubleEq(), c.b));
    EXPECT_THAT(x.data, Pointwise(NanSensitiveDoubleEq(), c.x));
}

// byName supplies the last part of the test names. Googletest accepts letters, digits and
// underscores there and refuses duplicates, which binds the names in the table.
INSTANTIATE_TEST_SUITE_P(Reader, LoadTable, testing::ValuesIn(LOAD_CASES), case_names::byName);

// Builds a line whose value at index i is i % 7 + 1, so a count of 9 gives "1 2 3 4 5 6 7 1 2".
// One-digit values keep the text short, and the pattern lets a test work out what stands in a
// given column.
std::string lineOfValues(int count)
{
    std::string line;
    for (int i = 0; i < count; ++i) {
        line.push_back(static_cast<char>('1' + i % 7));
        line.push_back(i + 1 < count ? ' ' : '\n');
    }
    return line;
}

// The first line may hold 502 values, a plain system of 501 equations or one of 500 with an
// initial guess, and no more.
TEST(LoadLimits, TheLargestSystemsLoadAndOneValueMoreIsRefused)
{
    const struct {
        const char* name;
        // The number of lines alone separates the two layouts here: 502 values on 501 lines are a
        // plain system, the same width on 500 lines is one with a guess. For 503 values one line
        // is enough, since the width is already refused there.
        int lines;
        int values;
        bool loaded;
        int n;
        std::string out;
        std::string err;
    } cases[] = {
        {"plain", 501, 502, true, 501, "", ""},
        {"with initial guess", 500, 502, true, 500, GUESS_NOTICE, ""},
        {"one value more", 1, 503, false, 0, "", "Exceeded maximum matrix size of 500\n"},
    };
    for (const auto& c : cases) {
        std::string text;
        for (int k = 0; k < c.lines; ++k)
            text += lineOfValues(c.values);
        const TempFile file(text);
        CapturedConsole captured;
        Matrix A;
        Vector b, x;
        EXPECT_EQ(load(file.path().c_str(), A, b, x, captured.console()), c.loaded) << c.name;
        EXPECT_EQ(A.n(), c.n) << c.name;
        EXPECT_EQ(b.n(), c.n) << c.name;
        EXPECT_EQ(x.n(), c.n) << c.name;
        if (c.loaded) { // b is the last of the values, or the one before in the guess layout
            // With 502 values, the plain layout has b at index 501, and 501 % 7 + 1 is 5. The
            // guess layout has it at index 500, which gives 4, so a reader that took the wrong
            // column would be noticed.
            EXPECT_EQ(b.data.back(), (c.values - (c.out.empty() ? 1 : 2)) % 7 + 1) << c.name;
        }
        EXPECT_EQ(captured.out.text(), c.out) << c.name;
        EXPECT_EQ(captured.err.text(), c.err) << c.name;
    }
}

TEST(Load, ReportsAFileThatCannotBeOpened)
{
    CapturedConsole captured;
    Matrix A;
    Vector b, x;
    EXPECT_FALSE(load("/nonexistent/system.txt", A, b, x, captured.console()));
    EXPECT_EQ(captured.err.text(), "Failed to open file \"/nonexistent/system.txt\"\n");
}

TEST(Load, SecondLoadOnTheSameRecordsAfterAFailureHoldsOnlyTheNewSystem)
{
    // The defect stands in the third of four rows, so two good rows have been read by the time the
    // load fails.
    const TempFile broken("1 0 0 0 1\n0 1 0 0 1\n0 0 x 0 1\n0 0 0 1 1\n");
    const TempFile good("4 1 1\n1 3 2\n");
    CapturedConsole captured;
    Matrix A = createMatrix();
    Vector b = createVector();
    Vector x = createVector();

    ASSERT_FALSE(load(broken.path().c_str(), A, b, x, captured.console()));
    ASSERT_TRUE(load(good.path().c_str(), A, b, x, captured.console()));

    // The console is shared by both loads, so this also shows that the second one reported no
    // error.
    EXPECT_EQ(captured.err.text(), "Line 3 contains illegal formatting - please fix!\n");
    ASSERT_EQ(A.n(), 2);
    // The row still holds its right-hand side, the third value. The extra parentheses are needed
    // because the macro would otherwise split the braced list at its commas.
    EXPECT_EQ(A.data[0], (Row{4, 1, 1}));
    EXPECT_EQ(A.data[1], (Row{1, 3, 2}));
    EXPECT_EQ(b.data, (std::vector<double>{1, 2}));
    EXPECT_EQ(x.data, (std::vector<double>{0, 0}));
}

// The larger file has five values on three lines, hence three equations with the guess {5, 5, 5}.
// The second load must bring x down to one zero, with nothing left of that guess.
TEST(Load, SmallerSystemReplacesALargerOne)
{
    const TempFile larger("1 0 0 1 5\n0 1 0 2 5\n0 0 1 3 5\n");
    const TempFile smaller("2 4\n");
    CapturedConsole captured;
    Matrix A;
    Vector b, x;
    ASSERT_TRUE(load(larger.path().c_str(), A, b, x, captured.console()));
    ASSERT_TRUE(load(smaller.path().c_str(), A, b, x, captured.console()));
    EXPECT_EQ(A.n(), 1);
    EXPECT_EQ(b.data, std::vector<double>{4});
    EXPECT_EQ(x.data, std::vector<double>{0});
}

// The reader holds only what it reads: long runs of blanks or of letters after a number cost no
// memory, even where a number crosses the end of a block.
TEST(ReadMatrixLine, HoldsLittleOfALongFile)
{
    // The 25 digits do not fit into one block of 16 bytes. The first letter after them counts as
    // the separator, and the next one is where a number is missing.
    const std::string letters = "1234567890123456789012345" + std::string(1 << 20, 'a');
    const std::string blanks = "1" + std::string(1 << 20, ' ') + "2\n";
    for (const auto& [text, expected] : {std::pair{letters, LineRead{LineOutcome::NO_NUMBER}},
                                         std::pair{blanks, LineRead{LineOutcome::VALUES, 2}}}) {
        InputText input(text);
        FileText file{input.stream(), 16};
        std::vector<double> line(4);
        EXPECT_EQ(readMatrixLine(file, line), expected);
        // The texts are over a megabyte long, so a reader that kept the run it skips would be far
        // above this bound.
        EXPECT_LT(file.bytes.size(), 256u);
    }
}

// A descriptor that gives `text` and then fails: a non-blocking socket with nothing more to read.
class FailingAfter {
  public:
    // Fills the socket before anyone reads from it. The write end stays blocking, so the text has
    // to fit into the socket's buffer, or the write would wait forever. Without O_NONBLOCK on the
    // read end, a read past the text would hang instead of failing with EAGAIN.
    explicit FailingAfter(const std::string& text)
    {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
            throw std::runtime_error("socketpair failed");
        writeEnd_ = sockets[1];
        if (write(writeEnd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            fcntl(sockets[0], F_SETFL, O_NONBLOCK) != 0)
            throw std::runtime_error("cannot prepare the socket");
        // From here the stream owns the read end, and fclose closes the descriptor with it.
        stream_.reset(fdopen(sockets[0], "r"));
    }
    // The write end has to stay open as long as the stream is read: once it is closed, the reader
    // would see an ordinary end of file instead of an error. The stream itself is closed
    // afterwards, when the members are destroyed.
    ~FailingAfter() { close(writeEnd_); }
    // A copy would close the same write descriptor a second time.
    FailingAfter(const FailingAfter&) = delete;
    FailingAfter& operator=(const FailingAfter&) = delete;

    // Lent, not given away: the object must outlive the FileText that reads from it, so the tests
    // declare it first.
    std::FILE* stream() const { return stream_.get(); }

  private:
    std::unique_ptr<std::FILE, decltype(&std::fclose)> stream_{nullptr, &std::fclose};
    int writeEnd_ = -1;
};

TEST(ReadMatrixLine, AReadThatFailsIsNotTheEndOfTheFile)
{
    const FailingAfter socket("1 0 0 1\n0 1 0 2\n");
    FileText file{socket.stream()};
    std::vector<double> row(4);
    EXPECT_EQ(readMatrixLine(file, row), (LineRead{LineOutcome::VALUES, 4}));
    EXPECT_EQ(readMatrixLine(file, row), (LineRead{LineOutcome::VALUES, 4}));
    EXPECT_EQ(readMatrixLine(file, row), LineRead{LineOutcome::READ_FAILED});
    // The cause is kept in the FileText, since errno itself may be overwritten by later calls
    // before a message is built.
    EXPECT_EQ(file.readError, EAGAIN);
}

// Wherever the read fails, the load fails with the reason and keeps nothing: taken for the end
// of the file, it would turn the rows read so far into a smaller system with an initial guess,
// or into a diagnostic about the wrong line.
TEST(Load, AReadThatFailsAfterSomeRowsFailsTheLoad)
{
    const std::pair<const char*, std::string> cases[] = {
        {"at the last row", "1 0 0 1\n0 1 0 2\n"},
        {"at a middle row", "1 0 0 0 1\n0 1 0 0 2\n"},
        {"within a row", "1 0 0 1\n0 1 0"},
        {"at the line after a file with initial guess", "4 1 1 0.1\n1 3 2 0.6\n"},
    };
    for (const auto& [where, text] : cases) {
        const FailingAfter socket(text);
        FileText file{socket.stream()};
        CapturedConsole captured;
        Matrix A = createMatrix();
        Vector b = createVector();
        Vector x = createVector();
        EXPECT_FALSE(loadFrom(file, "sock", A, b, x, captured.console())) << where;
        // The wording of strerror depends on the platform, so the expected text is built from the
        // same call. The name "sock" serves the message alone, as the stream is already open.
        EXPECT_EQ(captured.err.text(),
                  "Failed to read file \"sock\": " + std::string(std::strerror(EAGAIN)) + "\n")
            << where;
        EXPECT_EQ(captured.out.text(), "") << where;
        // Sizes cannot be negative, so a sum of 0 means that each of the three records is empty.
        EXPECT_EQ(A.n() + b.n() + x.n(), 0) << where;
    }
}

// On Linux a directory can be opened for reading and fails at the first read, so this reaches the
// read error and not the message about opening.
TEST(Load, ReportsAFileThatCannotBeRead)
{
    CapturedConsole captured;
    Matrix A;
    Vector b, x;
    EXPECT_FALSE(load("/", A, b, x, captured.console()));
    EXPECT_EQ(captured.err.text(), "Failed to read file \"/\": Is a directory\n");
    EXPECT_EQ(A.n(), 0);
}

// One call of readMatrixLine: maxCols is the width of the buffer, and values are the numbers found
// at its start afterwards, also when the line is refused. In the table a count goes with VALUES
// alone.
struct LineCase {
    const char* name;
    std::string text;
    int maxCols;
    LineRead result;
    std::vector<double> values;
};

class ReadMatrixLineTable : public testing::TestWithParam<LineCase> {};

TEST_P(ReadMatrixLineTable, CountsValuesUpToTheLineEnd)
{
    const LineCase& c = GetParam();
    InputText input(c.text);
    FileText text{input.stream()};
    // The filler -99 occurs in no case, so an expected slot that was not written shows up as a
    // mismatch.
    std::vector<double> line(c.maxCols, -99);
    EXPECT_EQ(readMatrixLine(text, line), c.result);
    // Keeps just the slots the case speaks about. Values must not outnumber maxCols, or resize
    // would add zeros that the reader did not write.
    line.resize(c.values.size());
    EXPECT_THAT(line, Pointwise(NanSensitiveDoubleEq(), c.values));
}

// A full buffer does not settle the outcome: with three slots, "1 2 3 4" is TOO_LONG but "1 2 3 x"
// is NO_NUMBER, so what follows the last slot is still examined as a number. In "1e+x 2" the
// unfinished exponent is taken along with the 1 and x is the separator, which leaves 2 as the
// second value. After a comma, a line feed counts as blank space before the next number and does
// not end the line.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReadMatrixLineTable,
    testing::Values(
        LineCase{"Three", "1 2 3\n9\n", 5, LineRead{LineOutcome::VALUES, 3}, {1, 2, 3}},
        LineCase{"ExactlyFull", "1 2 3", 3, LineRead{LineOutcome::VALUES, 3}, {1, 2, 3}},
        LineCase{"TooMany", "1 2 3 4\n", 3, LineRead{LineOutcome::TOO_LONG}, {1, 2, 3}},
        LineCase{"NoNumber", "1 2 x\n", 3, LineRead{LineOutcome::NO_NUMBER}, {1, 2}},
        LineCase{"FullThenNoNumber", "1 2 3 x\n", 3, LineRead{LineOutcome::NO_NUMBER}, {1, 2, 3}},
        LineCase{"ExponentWithoutDigits", "1e+x 2\n", 3, LineRead{LineOutcome::VALUES, 2}, {1, 2}},
        LineCase{"ContinuesOverALineFeedAfterAComma",
                 "1,\n2\n",
                 3,
                 LineRead{LineOutcome::VALUES, 2},
                 {1, 2}},
        LineCase{"CrLfEndsTheLine", "1 2\r\n3\n", 3, LineRead{LineOutcome::VALUES, 2}, {1, 2}}),
    case_names::byName);

} // namespace

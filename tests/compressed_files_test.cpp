// Compressed system, right-side and guess files through the real binary: each form is told by
// its bytes and loads as its plain text does, to the byte; a file cut short, corrupt, or
// decoding past the memory budget is a diagnostic and the load's failure, never an abort.
#include "support/compressed_forms.h"
#include "support/run_binary.h"
#include "support/streams.h"
#include "support/transcripts.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

const std::string BANNER = "%%MatrixMarket matrix coordinate real general\n";
// A small system with every entry's text of its own, so that a byte decoded wrong shows.
const std::string MATRIX = BANNER + "% a comment line\n3 3 7\n1 1 4.5\n2 1 -1\n1 2 -1.25\n"
                                    "2 2 4\n3 2 -0.5\n2 3 -1\n3 3 3.75\n";
const std::string VECTOR = "%%MatrixMarket matrix array real general\n3 1\n1\n0x1p-3\n2.5e0\n";
const std::string PLAIN_SYSTEM = "4 1 1 0.25\n1 3 2 -0.5\n";
const std::vector<std::string> SOLVED = {"--method=gauss-seidel", "--precision=1e-12",
                                         "--digits=17"};

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string failedRead(const std::string& path, const std::string& reason)
{
    return "Failed to read file \"" + path + "\": " + reason + "\n";
}

class Compressed : public testing::TestWithParam<Packing> {
  protected:
    // The text in the form of the test; skips the test where the form cannot be read here.
    std::string packedOrSkip(const std::string& text)
    {
        if (std::getenv("ITERSOLVE_TEST_COUNTERPART") != nullptr)
            skipReason = "the other processors' builds read no compressed files (their " +
                         std::string(nameOf(GetParam()).library) + " is not installed here)";
        const std::optional<std::string> bytes = packed(GetParam(), text);
        if (!bytes)
            skipReason = std::string("this build has no ") + nameOf(GetParam()).library;
        return bytes.value_or("");
    }
    std::string skipReason;
};

#define SKIP_WHERE_MISSING()                                                                       \
    if (!skipReason.empty())                                                                       \
    GTEST_SKIP() << skipReason

void expectSameRun(const std::vector<std::string>& packedRun,
                   const std::vector<std::string>& plainRun, const std::string& input = "")
{
    const RunResult fromPacked = runItersolve(packedRun, input);
    const RunResult fromPlain = runItersolve(plainRun, input);
    EXPECT_EQ(fromPacked.out, fromPlain.out);
    EXPECT_EQ(fromPacked.err, fromPlain.err);
    EXPECT_EQ(fromPacked.status, fromPlain.status);
    EXPECT_EQ(fromPlain.status, 0) << fromPlain.err;
}

// The system, b and the guess, each compressed and under a name that does not say so: the run
// writes the bytes the plain files give.
TEST_P(Compressed, FilesLoadAsTheirPlainText)
{
    const TempFile matrix(packedOrSkip(MATRIX), ".mtx");
    const TempFile vector(packedOrSkip(VECTOR), ".txt");
    const TempFile plainLayout(packedOrSkip(PLAIN_SYSTEM), ".txt");
    SKIP_WHERE_MISSING();
    const TempFile plainMatrix(MATRIX, ".mtx");
    const TempFile plainVector(VECTOR, ".txt");
    const TempFile plainPlainLayout(PLAIN_SYSTEM, ".txt");
    expectSameRun(with(SOLVED, {matrix.path()}), with(SOLVED, {plainMatrix.path()}));
    expectSameRun(
        with(SOLVED, {"--rhs=" + vector.path(), "--guess=" + vector.path(), matrix.path()}),
        with(SOLVED,
             {"--rhs=" + plainVector.path(), "--guess=" + plainVector.path(), plainMatrix.path()}));
    expectSameRun(with(SOLVED, {plainLayout.path()}), with(SOLVED, {plainPlainLayout.path()}));
}

// Through a pipe the text is decoded as it arrives, on the reader's own thread.
TEST_P(Compressed, StandardInputIsDecodedToo)
{
    const std::string bytes = packedOrSkip(MATRIX);
    SKIP_WHERE_MISSING();
    const TempFile plainMatrix(MATRIX, ".mtx");
    const RunResult piped = runItersolve(with(SOLVED, {"--quiet", "-"}), bytes);
    const RunResult plain = runItersolve(with(SOLVED, {"--quiet", plainMatrix.path()}), "");
    EXPECT_EQ(piped.out, plain.out);
    EXPECT_EQ(piped.status, 0) << piped.err;
}

// A file of two streams one after the other (as `cat a.gz b.gz` makes) is their texts joined.
TEST_P(Compressed, StreamsOneAfterTheOtherAreOneText)
{
    const std::size_t half = MATRIX.size() / 2;
    const TempFile matrix(packedOrSkip(MATRIX.substr(0, half)) + packedOrSkip(MATRIX.substr(half)),
                          ".mtx");
    SKIP_WHERE_MISSING();
    const TempFile plainMatrix(MATRIX, ".mtx");
    expectSameRun(with(SOLVED, {matrix.path()}), with(SOLVED, {plainMatrix.path()}));
}

// Every defect ends the load with the file's name and the reason; with every answer given the
// run ends there, with status 1.
TEST_P(Compressed, DefectsAreTheLoadsFailure)
{
    const std::string whole = packedOrSkip(MATRIX);
    // Far more text than the budget allows, in a file of a few kilobytes.
    std::string comments = BANNER;
    while (comments.size() < (std::size_t{3} << 20))
        comments += "% a comment line that goes on and on\n";
    const std::string bomb = packedOrSkip(comments + "1 1 1\n1 1 1\n");
    SKIP_WHERE_MISSING();
    const std::string name = nameOf(GetParam()).name;
    std::string corrupt = whole;
    corrupt[corrupt.size() - 6] = static_cast<char>(corrupt[corrupt.size() - 6] ^ 0x55);
    const struct {
        const char* defect;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), "the " + name + " data is cut short"},
        {"cut before its last byte", whole.substr(0, whole.size() - 1),
         "the " + name + " data is cut short"},
        {"a byte of its end changed", corrupt, "the " + name + " data is corrupt"},
        {"more than the budget", bomb,
         "it decodes to more than the memory budget of 1.0 MiB (--max-memory)"},
        {"a stream and then bytes of none", whole + "and then some bytes of no stream\n",
         "the " + name + " data is corrupt"},
    };
    for (const auto& c : cases) {
        const TempFile file(c.bytes, ".mtx");
        const RunResult run =
            runItersolve(with(SOLVED, {"--max-memory=1M", "--quiet", file.path()}), "not read\n");
        EXPECT_EQ(run.out, "") << c.defect;
        EXPECT_EQ(run.err, failedRead(file.path(), c.reason) + "Failed to load data from file.\n")
            << c.defect;
        EXPECT_EQ(run.status, 1) << c.defect;
    }
}

// A compressed file's length says nothing of its text's: a size line beyond what the file could
// hold plain is held to the memory budget instead.
TEST_P(Compressed, TheSizeLineIsHeldToTheBudget)
{
    const TempFile file(packedOrSkip(BANNER + "1000 1000 5000\n1 1 1\n"), ".mtx");
    SKIP_WHERE_MISSING();
    const RunResult run =
        runItersolve(with(SOLVED, {"--max-memory=4K", "--quiet", file.path()}), "");
    EXPECT_TRUE(run.err.starts_with("Matrix Market line 2: the system would take ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(
        " of memory, more than the budget of 4.0 KiB (--max-memory)\nFailed to load data from "
        "file.\n"))
        << run.err;
    EXPECT_EQ(run.status, 1);
}

// A defect of a compressed right side names that file; no other system file could mend it.
TEST_P(Compressed, ADefectiveRightSideEndsTheRun)
{
    const std::string whole = packedOrSkip(VECTOR);
    SKIP_WHERE_MISSING();
    const TempFile vector(whole.substr(0, whole.size() / 2), ".txt");
    const TempFile matrix(MATRIX, ".mtx");
    const RunResult run = runItersolve({"--rhs=" + vector.path(), matrix.path()}, "");
    EXPECT_EQ(run.out, CLOSING_1);
    EXPECT_EQ(run.err, failedRead(vector.path(), "the " + std::string(nameOf(GetParam()).name) +
                                                     " data is cut short") +
                           "Failed to load the right side from \"" + vector.path() + "\"\n");
    EXPECT_EQ(run.status, 1);
}

// A form's first bytes followed by no stream of it: corrupt where the build decodes the form,
// and refused, naming the library, where it does not.
TEST_P(Compressed, MagicBytesAloneAreNoStream)
{
    if (std::getenv("ITERSOLVE_TEST_COUNTERPART") != nullptr)
        GTEST_SKIP() << "the other processors' builds read no compressed files";
    const std::string magic = GetParam() == Packing::GZIP ? std::string("\x1f\x8b", 2)
                              : GetParam() == Packing::XZ ? std::string("\xfd"
                                                                        "7zXZ\0",
                                                                        6)
                                                          : std::string("BZh9");
    const TempFile file(magic + "and then no stream at all\n", ".mtx");
    const PackingName form = nameOf(GetParam());
    const std::string reason =
        packed(GetParam(), "").has_value()
            ? "the " + std::string(form.name) + " data is corrupt"
            : "it is compressed with " + std::string(form.name) +
                  ", which this build does not read (it was built without " +
                  std::string(form.library).substr(0, std::string(form.library).find(' ')) + ")";
    const RunResult run = runItersolve(with(SOLVED, {"--quiet", file.path()}), "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, failedRead(file.path(), reason) + "Failed to load data from file.\n");
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Forms, Compressed,
                         testing::Values(Packing::GZIP, Packing::XZ, Packing::BZIP2),
                         [](const testing::TestParamInfo<Packing>& info) {
                             return std::string(nameOf(info.param).name);
                         });

// Text that merely begins as a magic would is read as text: the plain layout's diagnostic.
TEST(CompressedLookalikes, TextThatBeginsAsAMagicIsText)
{
    const TempFile file("BZh\n1 2\n", ".txt");
    const RunResult run = runItersolve({"--method=0", "--precision=1e-6", file.path()}, "");
    EXPECT_EQ(run.out, CLOSING_1);
    EXPECT_EQ(run.err, "Unexpected input on line 0\nFailed to load data from file.\n");
    EXPECT_EQ(run.status, 1);
}

} // namespace

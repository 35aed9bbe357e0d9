// Arbitrary bytes read line by line by the program's reader and by fscanf: every answer and
// every value must be the same, bit for bit, whatever the block size the file is read in. The
// precision prompt's reading is held to fscanf on the same bytes too. In one input of 32 (the
// second byte 0xf8 or more), a byte 0x01 followed by two more stands for the first of them
// repeated up to 10,240 times, so that numbers longer than the reader keeps and than its blocks
// (long runs of digits, of zeros, of exponent digits) come up, read in blocks of 256 bytes or
// more; the other inputs, read as they are, keep the target fast. The identity tests take
// numbers of 100,000 digits and more.
#include "dialogue/prompt_input.h"
#include "fuzz_check.h"
#include "reading/system_file.h"
#include "reference/reference_forms.h"
#include "support/streams.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace itersolve;

namespace {

std::string expandRuns(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01 && i + 2 < size) {
            text.append((std::size_t{data[i + 2]} + 1) * 40, static_cast<char>(data[i + 1]));
            i += 2;
        } else {
            text.push_back(static_cast<char>(data[i]));
        }
    }
    return text;
}

void checkLines(const std::string& text, std::size_t blockSize, int maxCols)
{
    InputText forReference(text);
    InputText forProgram(text);
    FileText programText{forProgram.stream(), blockSize};
    std::vector<double> expected(FIRST_LINE_CAPACITY);
    std::vector<double> actual(FIRST_LINE_CAPACITY);
    for (int line = 0;; ++line) {
        const std::size_t room = line == 0 ? FIRST_LINE_CAPACITY : maxCols;
        std::fill(expected.begin(), expected.end(), 0.0);
        std::fill(actual.begin(), actual.end(), 0.0);
        const LineRead expectedLine =
            referenceReadMatrixLine(forReference.stream(), {expected.data(), room});
        const LineRead actualLine = readMatrixLine(programText, {actual.data(), room});
        FUZZ_REQUIRE(actualLine == expectedLine);
        FUZZ_REQUIRE(std::memcmp(expected.data(), actual.data(), room * sizeof(double)) == 0);
        if (actualLine.outcome != LineOutcome::VALUES)
            return; // the reader reads nothing more after a line that failed
    }
}

// In blocks: the rest of an expanded input is long, and read twice a run.
std::string restOf(std::FILE* stream)
{
    std::string rest;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, stream)) > 0;)
        rest.append(block, got);
    return rest;
}

// One number as the precision prompt reads it, against fscanf: the answer, the bits and what
// is left of the input.
void checkPrompt(const std::string& text)
{
    InputText forReference(text);
    InputText forProgram(text);
    const Console console{forProgram.stream(), stdout, stderr};
    double expected = 0;
    double actual = 0;
    const int expectedAnswer = std::fscanf(forReference.stream(), "%lf", &expected);
    FUZZ_REQUIRE(scanNumber(console, actual) == promptAnswerOf(expectedAnswer));
    FUZZ_REQUIRE(expectedAnswer != 1 || std::memcmp(&expected, &actual, sizeof expected) == 0);
    FUZZ_REQUIRE(restOf(forProgram.stream()) == restOf(forReference.stream()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the block size (small ones put numbers across block ends), the
    // second the room for the lines after the first and whether runs are expanded.
    const bool expanded = data[1] >= 0xf8;
    const std::size_t smallBlock = (data[0] % 16 + 1) * (expanded ? 256 : 1);
    const std::size_t blockSize = data[0] < 128 ? smallBlock : 1 << 16;
    const int maxCols = data[1] % 8 + 1;
    const std::string text = expanded
                                 ? expandRuns(data + 2, size - 2)
                                 : std::string(reinterpret_cast<const char*>(data + 2), size - 2);
    checkLines(text, blockSize, maxCols);
    checkPrompt(text);
    return 0;
}

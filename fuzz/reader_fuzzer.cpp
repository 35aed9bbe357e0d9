// Arbitrary bytes read line by line by the program's reader and by fscanf: every answer and
// every value must be the same, bit for bit, whatever the block size the file is read in.
#include "fuzz_check.h"
#include "reference/reference_forms.h"
#include "support/streams.h"
#include "system_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the block size (small ones put numbers across block ends), the
    // second the room for the lines after the first.
    const std::size_t blockSize = data[0] < 128 ? data[0] % 16 + 1 : 1 << 16;
    const int maxCols = data[1] % 8 + 1;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    InputText forReference(text);
    InputText forProgram(text);
    FileText programText{forProgram.stream(), blockSize};
    std::vector<double> expected(FIRST_LINE_CAPACITY);
    std::vector<double> actual(FIRST_LINE_CAPACITY);
    for (int line = 0;; ++line) {
        const std::size_t room = line == 0 ? FIRST_LINE_CAPACITY : maxCols;
        std::fill(expected.begin(), expected.end(), 0.0);
        std::fill(actual.begin(), actual.end(), 0.0);
        const int expectedCount =
            referenceReadMatrixLine(forReference.stream(), {expected.data(), room});
        const int actualCount = readMatrixLine(programText, {actual.data(), room});
        FUZZ_REQUIRE(actualCount == expectedCount);
        FUZZ_REQUIRE(std::memcmp(expected.data(), actual.data(), room * sizeof(double)) == 0);
        if (actualCount < 0)
            return 0; // the reader reads nothing more after a line that failed
    }
}

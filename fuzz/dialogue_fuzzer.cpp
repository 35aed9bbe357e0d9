// Arbitrary bytes as the system file and as standard input for a whole run, now and then with a
// picture of the convergence: the run always ends with its closing line and status 0, 100, or 1
// when the user gave up on loading, and a failed solve says why. Three mutations in four keep
// the system file's shape (its text runs up to the first backslash), so that most runs get past
// the load to the prompts and the sweeps.
#include "dialogue/front_end.h"
#include "fuzz_check.h"
#include "support/streams.h"
#include "system_shape.h"

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using namespace itersolve;

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const bool plotted = provider.ConsumeBool();
    const TempFile file(provider.ConsumeRandomLengthString());
    const TempFile picture("", ".svg");
    CapturedConsole captured(provider.ConsumeRemainingBytesAsString());
    const char* plain[] = {"itersolve", file.path().c_str(), nullptr};
    const char* withPicture[] = {"itersolve", "--plot", picture.path().c_str(), file.path().c_str(),
                                 nullptr};

    const int status = plotted ? runConsole(4, withPicture, captured.console())
                               : runConsole(2, plain, captured.console());

    FUZZ_REQUIRE(status == 0 || status == 1 || status == 100);
    FUZZ_REQUIRE(
        endsWith(captured.out.text(), "\nReturning with code " + std::to_string(status) + "\n"));
    if (status == 1)
        FUZZ_REQUIRE(endsWith(captured.err.text(),
                              "Failed to load data from file.\n"
                              "Enter new file path or leave empty to exit.\n"));
    if (status == 100) {
        const std::string err = captured.err.text();
        FUZZ_REQUIRE(
            endsWith(err, "Failed to run the algorithm!\nNo convergence within 100 sweeps\n") ||
            endsWith(err, "Failed to run the algorithm!\n"
                          "The iteration produced a value that is not a finite number\n"));
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\\');
    if (seed % 4 != 0 && end != std::string::npos) {
        const std::string text =
            system_shape::mutated(input.substr(0, end), seed) + input.substr(end);
        if (text.size() > input.size() - end && text.size() <= maxSize) {
            std::copy(text.begin(), text.end(), data);
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

#include "dialogue/prompt_input.h"

#include "reading/number_reader.h"
#include "reading/number_scan.h"

#include <cerrno>

namespace itersolve {

namespace {

// After a read that gave EOF: whether it was interrupted and should be tried again. A failure
// of any other kind is kept in the console.
bool interrupted(const Console& console, int savedErrno)
{
    if (!std::ferror(console.in))
        return false;
    if (savedErrno == EINTR) {
        std::clearerr(console.in);
        return true;
    }
    console.inputError = savedErrno != 0 ? savedErrno : EIO;
    return false;
}

// The next character of standard input, without flushing standard output first. After a read
// that failed, errno is still that read's.
int nextInputChar(const Console& console)
{
    while (true) {
        const int c = getc_unlocked(console.in); // the program has one thread
        if (c != EOF || !interrupted(console, errno))
            return c;
    }
}

// Whether c is a digit that the number takes as it comes: one of a long run, taken in bulk.
bool continuesDigitRun(const NumberScan& scan, int c)
{
    return scan.part == NumberScan::Part::DIGITS &&
           (isDigit(c) || (scan.hexadecimal && !scan.gotExponent && isHexDigit(c)));
}

// Standard input as scanFrom takes it: one character read ahead at most, which goes back to
// the stream when the number ends before it.
class InputChars {
  public:
    InputChars(const Console& console, int first) : console(console), pending(first) {}

    int peek()
    {
        if (pending == NONE)
            pending = nextInputChar(console);
        return pending == EOF ? END_OF_TEXT : pending;
    }
    void take() { pending = NONE; }
    // The run of such digits that follows, a block at a time.
    void takeDigitRun(NumberScan& scan)
    {
        char run[4096];
        while (true) {
            std::size_t n = 0;
            while (n < sizeof run && continuesDigitRun(scan, peek())) {
                run[n++] = static_cast<char>(pending);
                take();
            }
            itersolve::takeDigitRun(scan, run, run + n);
            if (n < sizeof run)
                return;
        }
    }
    void giveBack()
    {
        if (pending != NONE && pending != EOF)
            std::ungetc(pending, console.in);
        pending = NONE;
    }

  private:
    static constexpr int NONE = EOF - 1;
    const Console& console;
    int pending; // read from the stream and not yet taken, or NONE
};

} // namespace

int readChar(const Console& console)
{
    std::fflush(console.out);
    return nextInputChar(console);
}

PromptAnswer promptAnswerOf(int converted)
{
    return converted == EOF ? PromptAnswer::END
           : converted > 0  ? PromptAnswer::VALUE
                            : PromptAnswer::NO_VALUE;
}

PromptAnswer scanInput(const Console& console, const char* format, void* into)
{
    std::fflush(console.out);
    while (true) {
        errno = 0;
        const int converted = std::fscanf(console.in, format, into);
        if (converted != EOF || !interrupted(console, errno))
            return promptAnswerOf(converted);
    }
}

PromptAnswer scanNumber(const Console& console, double& value)
{
    std::fflush(console.out);
    int c = 0;
    do
        c = nextInputChar(console);
    while (isSpace(c));
    if (c == EOF)
        return PromptAnswer::END;
    NumberScan scan;
    InputChars chars(console, c);
    if (!scanFrom(chars, scan))
        return PromptAnswer::NO_VALUE;
    chars.giveBack();
    return scannedValue(scan, value) ? PromptAnswer::VALUE : PromptAnswer::NO_VALUE;
}

void flushStdin(const Console& console)
{
    int c = 0;
    do
        c = readChar(console);
    while (c != '\n' && c != '\0' && c != EOF);
}

} // namespace itersolve

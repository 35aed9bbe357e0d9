// Drives the real binary the way a person at a terminal or a careful script does: each answer
// is written only after its prompt has appeared.
#pragma once

#include <string>
#include <vector>

class InteractiveRun {
  public:
    enum class Mode {
        TERMINAL, // standard input, output and error on one pseudo-terminal
        PIPES,    // each on a pipe of its own
    };

    InteractiveRun(Mode mode, const std::vector<std::string>& arguments);
    ~InteractiveRun();
    InteractiveRun(const InteractiveRun&) = delete;
    InteractiveRun& operator=(const InteractiveRun&) = delete;

    // Waits until standard output (the terminal, in TERMINAL mode) has shown `text` after what
    // earlier waits consumed; false after a few seconds without it.
    bool waitForOutput(const std::string& text);
    // The same for standard error (PIPES mode).
    bool waitForError(const std::string& text);
    void type(const std::string& text);
    // Closes standard input, reads everything that is left and answers the exit status.
    int finish();

    const std::string& output() const { return output_; }
    const std::string& error() const { return error_; }

  private:
    bool waitFor(int fd, std::string& seen, std::size_t& consumed, const std::string& text);
    bool readSome(int fd, std::string& seen, int timeoutMs);

    int pid_ = -1;
    int input_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    std::string output_;
    std::string error_;
    std::size_t outputConsumed_ = 0;
    std::size_t errorConsumed_ = 0;
};

/*
 * Starts the program in a child process, on one pseudo-terminal or on three pipes, and talks to it
 * through the descriptors that the parent keeps. What the program writes gathers in one string per
 * stream, and each wait searches only past the mark where the last successful one ended. Finishing
 * reads the streams out before it reaps the child; the destructor kills and reaps a child that was
 * not finished.
 */
#include "interactive.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bounds each poll, not a whole wait: output that keeps trickling in starts the time afresh.
constexpr int WAIT_MS = 10000;

[[noreturn]] void execProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {ITERSOLVE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so that list must be complete before they are
    // taken.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit leaves alone the exit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
}

} // namespace

InteractiveRun::InteractiveRun(Mode mode, const std::vector<std::string>& arguments)
{
    if (mode == Mode::TERMINAL) {
        int terminal = -1;
        pid_ = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid_ == 0)
            execProgram(arguments);
        input_ = outputFd_ = terminal;
    } else {
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err))
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // A child that kept in[1] would hold its own standard input open and never meet its
            // end.
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            execProgram(arguments);
        }
        // The parent gives up the child's ends: while it held out[1] or err[1], reading those
        // pipes could not reach end of file.
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input_ = in[1];
        outputFd_ = out[0];
        errorFd_ = err[0];
    }
    if (pid_ < 0)
        throw std::runtime_error("cannot start the program");
}

InteractiveRun::~InteractiveRun()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0 && input_ != outputFd_)
        close(input_);
    close(outputFd_);
    if (errorFd_ >= 0)
        close(errorFd_);
}

bool InteractiveRun::readSome(int fd, std::string& seen, int timeoutMs)
{
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) // end of file, or EIO once the terminal's other side has closed
        return false;
    seen.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool InteractiveRun::waitFor(int fd, std::string& seen, std::size_t& consumed,
                             const std::string& text)
{
    while (true) {
        const std::size_t found = seen.find(text, consumed);
        if (found != std::string::npos) {
            // With "a>b>" seen, a first wait for ">" sets the mark to 2 and a second one to 4, so
            // no prompt is matched twice.
            consumed = found + text.size();
            return true;
        }
        if (!readSome(fd, seen, WAIT_MS))
            return false;
    }
}

bool InteractiveRun::waitForOutput(const std::string& text)
{
    return waitFor(outputFd_, output_, outputConsumed_, text);
}

bool InteractiveRun::waitForError(const std::string& text)
{
    return waitFor(errorFd_, error_, errorConsumed_, text);
}

void InteractiveRun::type(const std::string& text)
{
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the program");
}

int InteractiveRun::finish()
{
    if (input_ != outputFd_) {
        close(input_);
        input_ = -1;
    }
    // Read before waitpid, since a program blocked on a full pipe would not exit.
    while (readSome(outputFd_, output_, WAIT_MS))
        ;
    if (errorFd_ >= 0)
        while (readSome(errorFd_, error_, WAIT_MS))
            ;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // An exit with 3 gives 3; an end by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a command and writes its wall time in microseconds and its peak resident memory in KiB
// to a file. A small parent of its own keeps both figures clean: the time runs from just before
// the fork to the reaping of the child, without the caller's own start-up, and Linux counts a
// child's memory from before its exec too, so a child forked by a large process (a Python
// script) would report that process's memory.
// Usage: measure_run RESULT_FILE COMMAND [ARGUMENT...]
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long microseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1'000;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RESULT_FILE COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const long long start = microseconds();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const long long elapsed = microseconds() - start;
    if (std::FILE* result = std::fopen(argv[1], "w")) {
        std::fprintf(result, "%lld %ld\n", elapsed, usage.ru_maxrss);
        std::fclose(result);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

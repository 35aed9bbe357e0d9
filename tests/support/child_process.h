// A test's body run in a child process of its own, for a limit that must not reach the test
// program itself (on its address space, say).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace itersolve {

// Runs `body` in a forked child, which exits with what it answers; answers that exit status, or
// -1 where the child could not be started or did not exit.
template <typename Body> int exitStatusInChild(Body body)
{
    const pid_t child = fork();
    if (child == -1)
        return -1;
    if (child == 0)
        _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace itersolve

// itersolve: solves a linear system A·x = b read from a file by the Jacobi or the
// Gauss-Seidel method.
#include "front_end.h"
#include "output_channel.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    OutputChannel out(STDOUT_FILENO);
    const int status = runConsole(argc, argv, Console{stdin, out.stream(), stderr});
    // Output that did not arrive is a failure, whatever the run itself would have answered.
    if (const int error = out.finish()) {
        std::fprintf(stderr, "Failed to write the output: %s\n", std::strerror(error));
        return 1;
    }
    return status;
}

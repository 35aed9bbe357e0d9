#include "dialogue/engine_handoff.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace itersolve {

namespace {

constexpr const char* ENGINE_PROGRAM = "itersolve-petsc";

// The folder of this program's own file, with its closing slash; empty where it cannot be told.
std::string ownFolder()
{
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    const std::string self(path.data(), static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1);
}

} // namespace

ExitStatus handOverToPetscEngine(const char* const* argv, const Console& console)
{
    const std::string folder = ownFolder();
    // Built: beside the program; installed: in the package's folder of helper programs.
    for (const std::string& candidate :
         {folder + ENGINE_PROGRAM, folder + "../libexec/itersolve/" + ENGINE_PROGRAM}) {
        std::fflush(console.out);
        execv(candidate.c_str(), const_cast<char* const*>(argv));
        if (errno != ENOENT) {
            reportError(console, "itersolve: cannot start the PETSc engine \"%s\": %s\n",
                        candidate.c_str(), std::strerror(errno));
            return ExitStatus::USAGE_ERROR;
        }
    }
    reportError(console,
                "itersolve: --engine=petsc needs the program's PETSc engine (%s), which this "
                "build lacks: install petsc-dev (tools/install_missing_packages.sh petsc) and "
                "build again\n",
                ENGINE_PROGRAM);
    return ExitStatus::USAGE_ERROR;
}

} // namespace itersolve

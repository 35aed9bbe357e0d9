// The address space a test process has taken, for limits just above it.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace itersolve {

// From the kernel's account of the process; 0 where it cannot be read.
inline std::size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::stoul(line.substr(7)) * 1024;
    return 0;
}

} // namespace itersolve

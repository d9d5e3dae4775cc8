// What the benchmark's own process holds in memory, for memory goals.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// A field of /proc/self/status in kilobytes (VmRSS, VmHWM); -1 when it
// cannot be read.
inline long StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

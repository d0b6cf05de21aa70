#pragma once

// The memory of this process as Linux reports it, for the benchmarks that measure memory.

#include <cstring>
#include <fstream>
#include <string>

namespace zelvin::bench {

// A field of /proc/self/status in KiB (VmRSS: resident now, VmHWM: peak resident); -1 when missing.
inline long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line[length] == ':')
            return std::stol(line.substr(length + 1));
    }
    return -1;
}

// Starts the peak (VmHWM) afresh from what is resident now.
inline void resetPeakResidentMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace zelvin::bench

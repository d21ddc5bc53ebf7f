// The CPU time a running process has had so far, for the benches that
// measure another process (the X server, a fresh claude-probe).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vantorel::bench {

// All the process's threads, in milliseconds, from the scheduler's own count
// in nanoseconds: /proc's clock ticks are 10 ms, too coarse for a server that
// works a fraction of a millisecond a frame. 0 for no process.
inline double processCpuMs(pid_t pid) {
    if (pid <= 0)
        return 0;
    double ns = 0;
    std::error_code ignored;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    return ns / 1e6;
}

} // namespace vantorel::bench

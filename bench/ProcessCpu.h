// The CPU time a running process, or the calling thread, has had so far:
// the share of the work that is ours, whatever else the machine runs.
#pragma once

#include <sys/types.h>
#include <time.h>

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

// The calling thread's own CPU time in milliseconds: on a loaded machine
// the wall clock also counts the turns the scheduler gave to others.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace vantorel::bench

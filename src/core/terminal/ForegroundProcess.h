// What runs in the foreground of a pseudo-terminal, read from /proc: the
// fallback for shells that never report their directory, and the check that
// Claude Code has really ended before its tab is closed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

class ForegroundProcess {
  public:
    // The foreground process group of the terminal whose master side is fd,
    // or -1.
    static pid_t group(int ptyMasterFd);

    // The target of /proc/<pid>/cwd, or nothing (process gone, no access).
    static std::optional<std::string> workingDirectory(pid_t pid);

    // True when a process of the group is the program: its kernel name
    // (comm), or the base name of its first or second argument (an
    // interpreter running a script named so), equals it. A group that no
    // longer exists runs nothing.
    static bool groupRuns(pid_t group, std::string_view program);

    // Matching of one process; procRoot is "/proc" except in tests.
    static bool processIs(const std::string& procRoot, pid_t pid, std::string_view program);
    // What a person would call the process: its kernel name (comm), or for
    // an interpreter running a script ("node /usr/lib/x/claude") the
    // script's base name. Nothing when the process is gone.
    static std::optional<std::string> programName(const std::string& procRoot, pid_t pid);
    // The process group field of /proc/<pid>/stat, or -1.
    static pid_t processGroupOf(const std::string& procRoot, pid_t pid);
};

} // namespace vantorel

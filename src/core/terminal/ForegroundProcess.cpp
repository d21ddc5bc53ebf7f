// /proc readers for a terminal's foreground process group.
#include "core/terminal/ForegroundProcess.h"

#include <dirent.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vantorel {

namespace {

// Reads at most 4096 bytes, and anything longer is cut. A file that cannot be opened gives an
// empty string, which callers treat as failure.
std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string data(4096, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Programs that run a script named by their first argument.
bool isInterpreter(std::string_view name) {
    for (std::string_view known :
         {"node", "nodejs", "bun", "deno", "python", "python3", "perl", "ruby"})
        if (name == known)
            return true;
    return false;
}

// The kernel name ends with a newline, and that newline is stripped along with any NUL bytes.
std::string kernelName(const std::string& dir) {
    std::string comm = readSmallFile(dir + "/comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    return comm;
}

} // namespace

// For an interpreter, the second command-line argument is taken as the script. For example,
// "python3\0/opt/tools/run.py\0" gives "run.py". A missing second argument, or one starting with
// '-' such as "-m", falls back to the kernel name.
std::optional<std::string> ForegroundProcess::programName(const std::string& procRoot, pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    const std::string dir = procRoot + "/" + std::to_string(pid);
    const std::string comm = kernelName(dir);
    if (comm.empty())
        return std::nullopt;
    if (!isInterpreter(comm))
        return comm;
    const std::string cmdline = readSmallFile(dir + "/cmdline");
    const auto first = cmdline.find('\0');
    if (first == std::string::npos || first + 1 >= cmdline.size())
        return comm;
    // When no second NUL follows, find returns npos. The huge length that results is clamped by
    // substr to the end of the text.
    const std::string script = cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1);
    if (script.empty() || script[0] == '-')
        return comm;
    return std::string(baseName(script));
}

// A negative descriptor gives -1 without a system call. A tcgetpgrp failure also returns -1.
pid_t ForegroundProcess::group(int ptyMasterFd) {
    if (ptyMasterFd < 0)
        return -1;
    return ::tcgetpgrp(ptyMasterFd);
}

// This always reads under "/proc", whatever root the other readers take. readlink does not
// NUL-terminate, so the length n builds the string. A result that fills the whole buffer may be
// cut, so it gives nothing.
std::optional<std::string> ForegroundProcess::workingDirectory(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// A process matches when its kernel name equals the program, or when the base name of the first or
// second argument does. So "node /usr/lib/x/claude" matches "claude".
bool ForegroundProcess::processIs(const std::string& procRoot, pid_t pid,
                                  std::string_view program) {
    const std::string dir = procRoot + "/" + std::to_string(pid);
    if (kernelName(dir) == program)
        return true;
    const std::string cmdline = readSmallFile(dir + "/cmdline");
    std::size_t start = 0;
    for (int arg = 0; arg < 2 && start < cmdline.size(); ++arg) {
        auto end = cmdline.find('\0', start);
        if (end == std::string::npos)
            end = cmdline.size();
        if (baseName(std::string_view(cmdline).substr(start, end - start)) == program)
            return true;
        start = end + 1;
    }
    return false;
}

// The fields are parsed after the last ')', so a comm such as "a) b" cannot shift them. Given "42
// (a) b) S 1 42 …", this reads state S, ppid 1 and pgrp 42. A missing or short file gives -1.
pid_t ForegroundProcess::processGroupOf(const std::string& procRoot, pid_t pid) {
    const std::string stat = readSmallFile(procRoot + "/" + std::to_string(pid) + "/stat");
    // "pid (comm) state ppid pgrp ...": comm may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    long pgrp = -1;
    if (!(fields >> state >> ppid >> pgrp))
        return -1;
    return static_cast<pid_t>(pgrp);
}

// The group leader, whose pid equals the group id, is tested first. After that, every numeric
// /proc entry in the same group is tested until one matches.
bool ForegroundProcess::groupRuns(pid_t group, std::string_view program) {
    if (group <= 0)
        return false;
    const std::string procRoot = "/proc";
    if (processIs(procRoot, group, program))
        return true;
    // The leader may have gone while other members live on.
    DIR* dir = ::opendir(procRoot.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Non-numeric entries such as "self" fail the end check. The leader was already tested, so
        // it is skipped here.
        if (pid <= 0 || *end != '\0' || pid == group)
            continue;
        if (processGroupOf(procRoot, static_cast<pid_t>(pid)) == group &&
            processIs(procRoot, static_cast<pid_t>(pid), program)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace vantorel

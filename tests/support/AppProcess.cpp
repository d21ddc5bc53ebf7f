// Child-process control and X window lookup for UI tests.
#include "support/AppProcess.h"

#include "support/ReadOnlyMount.h"

#include <linux/capability.h>
#include <sys/prctl.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantorel::test {

// The child gets 0 from fork and never returns from this branch; the parent keeps the child's pid
// in pid_, or -1 when fork failed, which running and stop then treat as no process.
AppProcess::AppProcess(const std::string& executable, const std::string& home,
                       const std::vector<std::string>& args, const std::string& logPath,
                       const std::string& readOnlyFolder, bool bindPermissions) {
    pid_ = fork();
    if (pid_ == 0) {
        // The child's exit codes tell its setup failures apart from a failed exec: 125 for the
        // read-only mount, 124 when a capability drop fails under root, 126 for the log file and
        // 127 for execv.
        if (!readOnlyFolder.empty() && !enterReadOnlyFolder(readOnlyFolder))
            _exit(125);
        // Dropped from the bounding set, root's overrides of file
        // permissions are not given back by the exec.
        if (bindPermissions)
            for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && ::geteuid() == 0)
                    _exit(124);
        if (!logPath.empty()) {
            // stderr is reopened onto the log first and stdout is then made a copy of it, so both
            // streams land in the one file.
            if (FILE* err = std::freopen(logPath.c_str(), "w", stderr); !err)
                _exit(126);
            if (dup2(fileno(stderr), fileno(stdout)) < 0)
                _exit(126);
        }
        // These are set only in the child after fork, so the test process keeps its own HOME;
        // execv hands the changed environment to the program.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("GSK_RENDERER", "cairo", 1);
        // The accessibility bus answers slowly on a loaded machine, and GTK
        // waits for it synchronously; tests do not need it.
        setenv("GTK_A11Y", "none", 1);
        // argv[0] is the executable path itself; the pointers borrow from executable and args,
        // which stay alive until execv replaces the process.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
}

AppProcess::~AppProcess() {
    stop();
}

bool AppProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Reaps the child without blocking; once it has ended, pid_ becomes -1, so later calls, stop
    // and the destructor do nothing.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void AppProcess::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Gives SIGTERM up to 60 × 50 ms, 3 seconds; running() reaps the child and clears pid_ as soon
    // as it exits.
    for (int i = 0; i < 60 && running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // pid_ is still set only when the child outlived that grace; the blocking waitpid after
    // SIGKILL reaps it.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // cond is checked once more after the deadline, so a zero timeout still checks once and a
    // change during the last sleep still counts.
    return cond();
}

std::string capture(const std::string& command) {
    std::string out;
    // A failed popen gives an empty string, as a silent command does; pclose's exit status is
    // dropped.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

bool isViewable(const std::string& windowID) {
    return capture("xwininfo -id " + windowID + " 2>/dev/null").find("IsViewable") !=
           std::string::npos;
}

std::vector<std::string> windowsTitled(const std::string& text) {
    std::vector<std::string> ids;
    // Each tree line starts with the window id and holds the title in double quotes, so a quote
    // followed by text matches titles that begin with text.
    std::istringstream lines(capture("xwininfo -root -tree 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("\"" + text) == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        // A window that is not mapped yet cannot take the input focus: X
        // answers BadMatch, and keys typed next go nowhere.
        if (isViewable(id))
            ids.push_back(id);
    }
    return ids;
}

bool focusWindow(const std::string& windowID) {
    return waitFor(
        [&] {
            // windowfocus --sync waits for the focus and exits 0 when it is given; each attempt
            // checks viewability again, for up to 20 seconds.
            return isViewable(windowID) &&
                   std::system(
                       ("xdotool windowfocus --sync " + windowID + " >/dev/null 2>&1").c_str()) ==
                       0;
        },
        std::chrono::seconds(20));
}

} // namespace vantorel::test

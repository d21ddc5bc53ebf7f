// Runs the real vantorel executable in a temporary home, for UI tests.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantorel::test {

class AppProcess {
  public:
    // Starts the executable with HOME and XDG folders inside home; its
    // standard output and error (where its log goes: info entries to the
    // first, errors to the second) go to logPath when one is given. With a
    // readOnlyFolder, the process sees that folder as a read-only mount
    // (ReadOnlyMount.h), and exits at once with 125 where the machine
    // offers none. With bindPermissions, file permissions bind it as they
    // bind a normal user, even when the tests run as root.
    AppProcess(const std::string& executable, const std::string& home,
               const std::vector<std::string>& args = {}, const std::string& logPath = {},
               const std::string& readOnlyFolder = {}, bool bindPermissions = false);
    ~AppProcess();

    pid_t pid() const { return pid_; }
    bool running();
    // Ends the process (SIGTERM, then SIGKILL) and waits for it.
    void stop();

  private:
    pid_t pid_ = -1;
};

// Polls cond every 50 ms until it holds or the time runs out.
bool waitFor(const std::function<bool()>& cond,
             std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs a shell command and returns its standard output.
std::string capture(const std::string& command);

// The X window ids of mapped (viewable) top-level windows whose title
// contains text.
std::vector<std::string> windowsTitled(const std::string& text);
bool isViewable(const std::string& windowID);
// Gives the window the input focus once it is viewable; false when it
// never took it.
bool focusWindow(const std::string& windowID);

} // namespace vantorel::test

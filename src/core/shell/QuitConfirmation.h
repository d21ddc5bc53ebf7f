// The question before a window closes while its tabs still run commands, as
// desktop terminals ask it.
#pragma once

#include <string>

namespace vantorel {

class QuitConfirmation {
  public:
    static constexpr const char* kTitle = "Close Window?";
    static constexpr const char* kButton = "Close Window";

    // Asked only when at least one tab runs something other than an idle shell.
    static bool asks(int runningTabs) { return runningTabs > 0; }
    // "Some commands are still running in 2 tabs. …" with the count.
    static std::string message(int runningTabs);
};

} // namespace vantorel

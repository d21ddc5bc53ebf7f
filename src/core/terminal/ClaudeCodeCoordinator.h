// Takes a Claude Code tab's callbacks: records reported directories for the
// tab and closes the tab once Claude Code has ended.
#pragma once

#include "models/TerminalSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class ClaudeCodeCoordinator : public std::enable_shared_from_this<ClaudeCodeCoordinator> {
  public:
    explicit ClaudeCodeCoordinator(std::shared_ptr<TerminalSession> session);

    std::shared_ptr<TerminalSession> session; // held, not otherwise used
    std::optional<std::string> tabID;
    std::function<void(const std::string& tabID)> onClaudeExited;
    std::function<void(const std::string& tabID, const std::string& directory)>
        onTabWorkingDirectory;
    // Asked before a title closes the tab: true while the terminal's
    // foreground process is still Claude Code. A running Claude Code whose
    // title lacks the word is never closed.
    std::function<bool()> isClaudeStillRunning;

    bool claudeWasRunning() const { return claudeWasRunning_; }

    void titleChanged(const std::string& title);
    void directoryReported(const std::optional<std::string>& directory);
    void sizeChanged(int /*columns*/, int /*rows*/) {}
    void processEnded(std::optional<int> exitCode);

    void applyTitle(const std::string& title);
    void applyDirectory(const std::string& directory);
    void applyProcessEnded();

  private:
    bool claudeWasRunning_ = false;
};

} // namespace vantorel

// Takes a plain terminal tab's callbacks (title, directory, size, exit) and
// turns them into session and tab changes on the main thread.
#pragma once

#include "models/TerminalSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class TerminalCoordinator : public std::enable_shared_from_this<TerminalCoordinator> {
  public:
    explicit TerminalCoordinator(std::shared_ptr<TerminalSession> session);

    // Filled in by the tab host. The hooks reach the session manager, which
    // they must hold weakly: a hook finding it gone does nothing.
    std::shared_ptr<TerminalSession> session;
    std::optional<std::string> tabID;
    std::function<void(const std::string& tabID, bool detected)> onClaudeDetected;
    std::function<void(const std::string& tabID, const std::string& directory)>
        onTabWorkingDirectory;
    // After a callback wrote the session record's fields.
    std::function<void(const TerminalSession&)> onSessionChanged;

    // As the terminal delivers them: each schedules its work on the main
    // loop's idle queue and returns, so no session or tab changes inside
    // the terminal's signal emission.
    void titleChanged(const std::string& title);
    void directoryReported(const std::optional<std::string>& directory);
    void sizeChanged(int /*columns*/, int /*rows*/) {}
    // The tab stays open with its ended terminal.
    void processEnded(std::optional<int> /*exitCode*/) {}

    // The work itself.
    void applyTitle(const std::string& title);
    void applyDirectory(const std::string& directory);

    static constexpr std::string_view kRenamablePrefix = "Terminal";
    // Title of a terminal running Claude Code: contains "claude", any case.
    static bool titleMentionsClaude(const std::string& title);
};

} // namespace vantorel

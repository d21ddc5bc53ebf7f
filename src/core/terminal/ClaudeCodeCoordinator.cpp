// Claude Code tab callbacks.
#include "core/terminal/ClaudeCodeCoordinator.h"

#include "base/VRLog.h"
#include "core/terminal/DirectoryReport.h"
#include "core/terminal/TerminalCoordinator.h"
#include "platform/MainThread.h"

namespace vantorel {

ClaudeCodeCoordinator::ClaudeCodeCoordinator(std::shared_ptr<TerminalSession> s)
    : session(std::move(s)) {}

// Each callback defers its work to the main thread's idle queue through a weak_ptr. A coordinator
// destroyed before the idle runs does nothing, and so does one not owned by a shared_ptr, since
// its weak_from_this is empty.
void ClaudeCodeCoordinator::titleChanged(const std::string& title) {
    std::weak_ptr<ClaudeCodeCoordinator> weak = weak_from_this();
    MainThread::postIdle([weak, title] {
        if (auto self = weak.lock())
            self->applyTitle(title);
    });
}

void ClaudeCodeCoordinator::directoryReported(const std::optional<std::string>& directory) {
    if (!directory)
        return;
    std::weak_ptr<ClaudeCodeCoordinator> weak = weak_from_this();
    MainThread::postIdle([weak, dir = *directory] {
        if (auto self = weak.lock())
            self->applyDirectory(dir);
    });
}

// The exit code is ignored; any end closes the tab.
void ClaudeCodeCoordinator::processEnded(std::optional<int> /*exitCode*/) {
    std::weak_ptr<ClaudeCodeCoordinator> weak = weak_from_this();
    MainThread::postIdle([weak] {
        if (auto self = weak.lock())
            self->applyProcessEnded();
    });
}

// Titles only arm the check until one mentions Claude, and once armed it stays armed. Each later
// title without Claude then closes the tab, unless there is no tabID or isClaudeStillRunning says
// yes. For example, "claude" then "bash" closes the tab.
void ClaudeCodeCoordinator::applyTitle(const std::string& title) {
    const bool running = TerminalCoordinator::titleMentionsClaude(title);
    if (!claudeWasRunning_) {
        claudeWasRunning_ = running;
        return;
    }
    if (running || !tabID)
        return;
    if (isClaudeStillRunning && isClaudeStillRunning()) {
        VRLog::debug("Claude Code tab kept open: claude is still the foreground process");
        return;
    }
    if (onClaudeExited)
        onClaudeExited(*tabID);
}

// Only directories that DirectoryReport::accepted keeps (under home or "/tmp", and existing) reach
// the callback.
void ClaudeCodeCoordinator::applyDirectory(const std::string& directory) {
    const auto path = DirectoryReport::accepted(directory);
    if (path && tabID && onTabWorkingDirectory)
        onTabWorkingDirectory(*tabID, *path);
}

// Unlike a title, the process ending closes the tab even if Claude Code was never seen running.
void ClaudeCodeCoordinator::applyProcessEnded() {
    if (tabID && onClaudeExited)
        onClaudeExited(*tabID);
}

} // namespace vantorel

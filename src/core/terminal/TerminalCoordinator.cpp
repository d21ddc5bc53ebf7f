// Terminal tab callbacks.
#include "core/terminal/TerminalCoordinator.h"

#include "core/terminal/DirectoryReport.h"
#include "platform/MainThread.h"

#include <algorithm>
#include <cctype>

namespace vantorel {

TerminalCoordinator::TerminalCoordinator(std::shared_ptr<TerminalSession> s)
    : session(std::move(s)) {}

bool TerminalCoordinator::titleMentionsClaude(const std::string& title) {
    std::string lower = title;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; only ASCII letters
    // change case, so "Claude Code" matches.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("claude") != std::string::npos;
}

void TerminalCoordinator::titleChanged(const std::string& title) {
    // weak_from_this is empty unless the coordinator is owned by a shared_ptr, and then the posted
    // work does nothing.
    std::weak_ptr<TerminalCoordinator> weak = weak_from_this();
    // The title is captured by value so it outlives this call; a coordinator destroyed before the
    // idle callback runs is skipped.
    MainThread::postIdle([weak, title] {
        if (auto self = weak.lock())
            self->applyTitle(title);
    });
}

void TerminalCoordinator::directoryReported(const std::optional<std::string>& directory) {
    // An absent directory schedules nothing.
    if (!directory)
        return;
    std::weak_ptr<TerminalCoordinator> weak = weak_from_this();
    MainThread::postIdle([weak, dir = *directory] {
        if (auto self = weak.lock())
            self->applyDirectory(dir);
    });
}

void TerminalCoordinator::applyTitle(const std::string& title) {
    // rfind at position 0 is a prefix test: a session named "Terminal 2" takes the title "vim" and
    // then no longer starts with the prefix, so later titles leave its name alone.
    if (session && session->name.rfind(kRenamablePrefix, 0) == 0 && session->name != title) {
        session->name = title;
        if (onSessionChanged)
            onSessionChanged(*session);
    }
    // Sent for every title, false as well as true, so the receiver also hears when a title stops
    // mentioning claude.
    if (tabID && onClaudeDetected)
        onClaudeDetected(*tabID, titleMentionsClaude(title));
}

void TerminalCoordinator::applyDirectory(const std::string& directory) {
    // A directory that DirectoryReport::accepted refuses changes neither the session nor the tab.
    const auto path = DirectoryReport::accepted(directory);
    if (!path)
        return;
    if (session) {
        session->workingDirectory = *path;
        // A reported directory counts as activity on the session.
        session->lastActivity = Clock::now();
        if (onSessionChanged)
            onSessionChanged(*session);
    }
    if (tabID && onTabWorkingDirectory)
        onTabWorkingDirectory(*tabID, *path);
}

} // namespace vantorel

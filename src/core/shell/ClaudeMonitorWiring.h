// Joins the active tab, the Claude Code session monitor and the MCP server
// registry: follows the session of the active Claude tab, its own and no
// other tab's (switching when another Claude tab becomes active), runs MCP discovery again when a Claude
// tab starts in the registry's folder, copies the session's MCP server states into
// the registry, and tells the window when Claude Code asks a question or
// has finished a turn (its badge).
#pragma once

#include "core/ConnectionHolder.h"
#include "core/claude/ClaudeSessionState.h"
#include "core/shell/DockBadgeRule.h"
#include "models/SessionTab.h"
#include "models/TerminalSession.h"

#include <sigc++/signal.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

class ClaudeSessionMonitor;
class MCPServerRegistry;

class ClaudeMonitorWiring {
  public:
    ClaudeMonitorWiring(ClaudeSessionMonitor& monitor, MCPServerRegistry& registry);
    ClaudeMonitorWiring(const ClaudeMonitorWiring&) = delete;
    ClaudeMonitorWiring& operator=(const ClaudeMonitorWiring&) = delete;

    // A Claude Code tab, or a terminal tab in which Claude Code was detected.
    static bool isClaudeTab(const SessionTab& tab);
    // The folder Claude Code runs in for a Claude tab: where its shell
    // started (the tab's initial folder, else the session's), or for a
    // terminal tab in which Claude Code was detected, the folder its shell
    // last reported. The home folder when that folder does not exist, as
    // the shell then starts there.
    static std::string claudeFolder(const TerminalSession& session, const SessionTab& tab,
                                    const std::optional<std::string>& reportedDirectory);

    // For a newly active tab (or a flip of its Claude detection): when it is
    // a Claude tab other than the one followed, follows its session from
    // now on; the first time a tab is followed, MCP discovery runs again for
    // its folder. Activating a tab that is not a Claude tab changes nothing.
    void updateClaudeMonitor(const TerminalSession* session, const SessionTab* tab,
                             const std::optional<std::string>& reportedDirectory = std::nullopt);

    // The tab has closed: its session is read no more.
    void tabClosed(const std::string& tabId);

    // Claude Code stopped working: a question waits, or a turn has finished.
    sigc::signal<void(DockBadge)>& signalBadge() { return badge_; }

  private:
    void onStateChanged();
    void runDiscovery(const std::string& folder);

    ClaudeSessionMonitor& monitor_;
    MCPServerRegistry& registry_;
    std::vector<std::pair<std::string, std::string>> lastServers_;
    std::optional<std::string> followedTabId_;
    std::set<std::string> discoveredTabs_;
    sigc::signal<void(DockBadge)> badge_;
    ConnectionHolder connections_;
};

} // namespace vantorel

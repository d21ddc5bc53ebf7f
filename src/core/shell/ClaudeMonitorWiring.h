// Joins the active tab, the Claude Code session monitor and the MCP server
// registry: follows the first Claude tab that becomes active while the
// monitor is idle, copies the session's MCP server states into the registry,
// and tells the window when Claude Code stops working (its badge).
#pragma once

#include "core/ConnectionHolder.h"
#include "core/shell/DockBadgeRule.h"
#include "models/SessionTab.h"
#include "models/TerminalSession.h"

#include <sigc++/signal.h>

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

    // For a newly active tab (or a flip of its Claude detection): when it is
    // a Claude tab and the monitor neither follows nor waits, resets the
    // registry's statuses and starts following the session's folder. A
    // followed session is kept: nothing here stops or re-targets it.
    void updateClaudeMonitor(const TerminalSession* session, const SessionTab* tab);

    // Claude Code stopped working: a question waits, or it is done.
    sigc::signal<void(DockBadge)>& signalBadge() { return badge_; }

  private:
    void onStateChanged();

    ClaudeSessionMonitor& monitor_;
    MCPServerRegistry& registry_;
    std::vector<std::pair<std::string, std::string>> lastServers_;
    std::string lastStatusLabel_;
    sigc::signal<void(DockBadge)> badge_;
    ConnectionHolder connections_;
};

} // namespace vantorel

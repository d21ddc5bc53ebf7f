// Joins the active tab, the session monitor and the MCP server registry.
#include "core/shell/ClaudeMonitorWiring.h"

#include "core/claude/ClaudeSessionMonitor.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/shell/MCPStatusBridge.h"
#include "platform/SupportPaths.h"

#include <sys/stat.h>

namespace vantorel {

ClaudeMonitorWiring::ClaudeMonitorWiring(ClaudeSessionMonitor& monitor, MCPServerRegistry& registry)
    : monitor_(monitor), registry_(registry),
      lastServers_(MCPStatusBridge::serversKey(monitor.state())) {
    connections_ += monitor_.signalStateChanged().connect([this] { onStateChanged(); });
    connections_ += monitor_.signalAttention().connect([this](ClaudeAttention attention) {
        if (auto badge = DockBadgeRule::badgeFor(attention))
            badge_.emit(*badge);
    });
}

bool ClaudeMonitorWiring::isClaudeTab(const SessionTab& tab) {
    return tab.kind.kase == TabKind::Case::claudeCode || tab.isClaudeDetected;
}

std::string ClaudeMonitorWiring::claudeFolder(const TerminalSession& session, const SessionTab& tab,
                                              const std::optional<std::string>& reportedDirectory) {
    std::string folder = tab.initialWorkingDirectory.value_or(session.workingDirectory);
    if (tab.kind.kase != TabKind::Case::claudeCode && reportedDirectory)
        folder = *reportedDirectory;
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return SupportPaths::homeDirectory();
    return folder;
}

void ClaudeMonitorWiring::updateClaudeMonitor(const TerminalSession* session, const SessionTab* tab,
                                              const std::optional<std::string>& reportedDirectory) {
    if (!session || !tab || !isClaudeTab(*tab))
        return;
    // The followed tab keeps its session; the monitor itself moves on to
    // the newer transcripts that tab's Claude Code starts.
    if (followedTabId_ == tab->id)
        return;
    followedTabId_ = tab->id;
    const std::string folder = claudeFolder(*session, *tab, reportedDirectory);
    if (discoveredTabs_.insert(tab->id).second)
        runDiscovery(folder);
    // A Claude Code tab started the CLI with its own session id; Claude
    // Code detected in a terminal tab was started by hand, without one.
    std::optional<std::string> sessionId;
    if (tab->kind.kase == TabKind::Case::claudeCode)
        sessionId = TabTranscriptFinder::sessionIdForTab(tab->id);
    monitor_.followTab({tab->id, folder, tab->createdAt, sessionId});
}

void ClaudeMonitorWiring::tabClosed(const std::string& tabId) {
    if (followedTabId_ == tabId)
        followedTabId_.reset();
    discoveredTabs_.erase(tabId);
    monitor_.forgetTab(tabId);
}

// The states `claude mcp list` finds stand until the session reports newer
// ones: plain `claude` writes no debug log, so they may be all there is. The
// registry follows the active session's folder; a tab started elsewhere
// (its folder was gone) leaves it there.
void ClaudeMonitorWiring::runDiscovery(const std::string& folder) {
    if (registry_.projectDirectory() == folder)
        registry_.refreshAllStatuses();
}

void ClaudeMonitorWiring::onStateChanged() {
    const auto& state = monitor_.state();
    auto servers = MCPStatusBridge::serversKey(state);
    if (servers != lastServers_) {
        lastServers_ = std::move(servers);
        MCPStatusBridge::bridge(state, registry_);
    }
}

} // namespace vantorel

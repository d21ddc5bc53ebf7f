// Joins the active tab, the session monitor and the MCP server registry.
#include "core/shell/ClaudeMonitorWiring.h"

#include "core/claude/ClaudeSessionMonitor.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/shell/MCPStatusBridge.h"

namespace vantorel {

ClaudeMonitorWiring::ClaudeMonitorWiring(ClaudeSessionMonitor& monitor, MCPServerRegistry& registry)
    : monitor_(monitor), registry_(registry),
      lastServers_(MCPStatusBridge::serversKey(monitor.state())),
      lastStatusLabel_(monitor.state().status.label()) {
    connections_ += monitor_.signalStateChanged().connect([this] { onStateChanged(); });
}

bool ClaudeMonitorWiring::isClaudeTab(const SessionTab& tab) {
    return tab.kind.kase == TabKind::Case::claudeCode || tab.isClaudeDetected;
}

void ClaudeMonitorWiring::updateClaudeMonitor(const TerminalSession* session,
                                              const SessionTab* tab) {
    if (!session || !tab || !isClaudeTab(*tab))
        return;
    if (monitor_.isMonitoring() || monitor_.isWaitingForSession())
        return;
    registry_.resetStatuses();
    monitor_.startMonitoring(session->workingDirectory, tab->createdAt);
}

void ClaudeMonitorWiring::onStateChanged() {
    const auto& state = monitor_.state();
    auto servers = MCPStatusBridge::serversKey(state);
    if (servers != lastServers_) {
        lastServers_ = std::move(servers);
        MCPStatusBridge::bridge(state, registry_);
    }
    auto label = state.status.label();
    if (label != lastStatusLabel_) {
        const auto badge = DockBadgeRule::badgeFor(lastStatusLabel_, label);
        lastStatusLabel_ = std::move(label);
        if (badge)
            badge_.emit(*badge);
    }
}

} // namespace vantorel

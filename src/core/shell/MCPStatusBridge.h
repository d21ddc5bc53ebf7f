// Carries the MCP server states seen in the followed Claude Code session into
// the MCP server registry, which the MCP panels show.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/mcp/MCPServerEntry.h"

#include <string>
#include <utility>
#include <vector>

namespace vantorel {

class MCPServerRegistry;

class MCPStatusBridge {
  public:
    // "connected", "connecting", "needsAuth" (exactly, case-sensitive),
    // "failed..." with the leading "failed:" taken off as the reason;
    // anything else is unknown.
    static MCPStatus statusFromText(const std::string& statusRaw);
    // Name and status text per server, in list order: the bridge runs again
    // exactly when one of them changes.
    static std::vector<std::pair<std::string, std::string>>
    serversKey(const ClaudeSessionState& state);
    // Sends every server of the state, not only the changed ones.
    static void bridge(const ClaudeSessionState& state, MCPServerRegistry& registry);
};

} // namespace vantorel

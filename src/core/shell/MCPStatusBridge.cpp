// Carries the session's MCP server states into the registry.
#include "core/shell/MCPStatusBridge.h"

#include "core/mcp/MCPServerRegistry.h"

namespace vantorel {

MCPStatus MCPStatusBridge::statusFromText(const std::string& statusRaw) {
    if (statusRaw.rfind("failed", 0) == 0) {
        // Only the word the monitor puts in front: the reason itself may
        // hold "failed:" ("Connection failed: spawn npx ENOENT").
        static constexpr std::string_view marker = "failed:";
        std::string_view reason = statusRaw;
        if (reason.starts_with(marker))
            reason.remove_prefix(marker.size());
        return MCPStatus::failed(std::string(reason));
    }
    if (statusRaw == "connected")
        return MCPStatus::connected();
    if (statusRaw == "connecting")
        return MCPStatus::connecting();
    if (statusRaw == "needsAuth")
        return MCPStatus::needsAuth();
    return MCPStatus::unknown();
}

// Kept as pairs rather than joined text, so names holding ":" or "," cannot
// make two different lists look alike.
std::vector<std::pair<std::string, std::string>>
MCPStatusBridge::serversKey(const ClaudeSessionState& state) {
    std::vector<std::pair<std::string, std::string>> key;
    key.reserve(state.mcpServers.size());
    for (const auto& server : state.mcpServers)
        key.emplace_back(server.name, server.statusRaw);
    return key;
}

void MCPStatusBridge::bridge(const ClaudeSessionState& state, MCPServerRegistry& registry) {
    for (const auto& server : state.mcpServers)
        registry.updateServerStatus(server.name, statusFromText(server.statusRaw), server.version,
                                    server.connectionTime);
}

} // namespace vantorel

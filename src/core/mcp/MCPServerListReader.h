// Reads the MCP server list from Claude Code's files (~/.claude.json, the
// project's .mcp.json, the needs-auth cache) and our switched-off servers.
// Runs on the file worker: it builds every entry there, and hands the
// arguments and environments of servers the shown list already holds back
// as the shown ones, so the main thread compares them by identity alone.
#pragma once

#include "core/mcp/MCPServerSnapshot.h"

#include <optional>
#include <string>

namespace vantorel {

class MCPServerListReader {
  public:
    struct Loaded {
        // In the list's order.
        MCPServerSnapshot::Pointers servers;
        // Why ~/.claude.json contributed nothing when it is there but refused.
        std::string error;
    };

    // `shown`: the list as it stood when the read was asked for.
    static Loaded read(const std::optional<std::string>& folder, const MCPServerSnapshot& shown);

    // The file where Claude Code notes the cloud servers waiting for a sign-in.
    static std::string needsAuthCachePath();
};

} // namespace vantorel

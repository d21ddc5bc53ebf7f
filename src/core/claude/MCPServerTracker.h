// Keeps the session's list of MCP servers from three sources: tool names in
// the transcript, assistant text saying a server is connected, and the
// debug log's connection lines.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/claude/MCPDebugLogParser.h"
#include "core/mcp/MCPServerRegistry.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class MCPServerTracker {
  public:
    // The Claude web service's domain: Claude Code names the servers it
    // manages with it, a blank and the server's own name. One setting with
    // the registry's.
    static constexpr std::string_view kCloudServicePrefix = MCPServerRegistry::kCloudServicePrefix;

    explicit MCPServerTracker(std::vector<ClaudeSessionState::MCPServerInfo>& servers)
        : servers_(servers) {}

    // A tool name "mcp__<server>__<tool>" (or a progress record's slug).
    void trackFromTool(std::string_view toolName);
    // Assistant text such as "github MCP is connected".
    void trackFromText(std::string_view text);
    void apply(const MCPConnectionEvent& event);
    // Empties the list (a new connection).
    void reset();

    // How Claude Code writes a server name inside tool names: every character
    // outside [A-Za-z0-9_] becomes "_".
    static std::string toolNameForm(std::string_view serverName);
    // The name guessed from a tool name's server part when no known server matches.
    static std::string restoredName(std::string_view serverPart);

  private:
    ClaudeSessionState::MCPServerInfo* findExact(std::string_view name);

    std::vector<ClaudeSessionState::MCPServerInfo>& servers_;
    // Entries whose name was only guessed from a tool name; the debug log's
    // real name replaces the guess.
    std::set<std::string> guessedIds_;
};

} // namespace vantorel

// Reads the MCP server lines of Claude Code's per-session debug log:
// connecting, connected (with time and the server's own name), failed, or
// waiting for authentication.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

struct MCPConnectionEvent {
    std::string name;
    // "connected", "connecting", "needsAuth" or "failed:" + reason; empty for
    // a line that only reports what the server says about itself.
    std::string status;
    std::optional<std::string> version;
    std::optional<std::string> connectionTime;

    bool operator==(const MCPConnectionEvent&) const = default;
};

class MCPDebugLogParser {
  public:
    // One log line (without its line feed); nothing for lines about anything else.
    static std::optional<MCPConnectionEvent> parseLine(std::string_view line);
    // Quick test before the real parse: only such lines can give events.
    static constexpr std::string_view kMarker = "MCP server \"";
};

} // namespace vantorel

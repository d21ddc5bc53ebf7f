// Finds the server names that assistant text reports as connected. Same
// results as the patterns `(\w[\w\s]*?) MCP is connected` and
// `(\w[\w\s]*?) is connected\. You have \d+ tools` (first match, group 1), but
// linear: the literal phrase is found first and the name is walked back from
// it, where a backtracking engine is quadratic on long text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class MCPConnectionText {
  public:
    // Group 1 of the first match of "<name> MCP is connected".
    static std::optional<std::string> mcpIsConnected(std::string_view text);
    // Group 1 of the first match of "<name> is connected. You have N tools".
    static std::optional<std::string> youHaveTools(std::string_view text);
    // Both patterns, in that order; a pattern without a match adds nothing.
    static std::vector<std::string> reportedNames(std::string_view text);
};

} // namespace vantorel

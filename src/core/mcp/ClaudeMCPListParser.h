// Reads the text that `claude mcp list` prints into one record per server line.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <string>
#include <vector>

namespace vantorel {

struct DiscoveredServer {
    std::string name;
    std::string target; // address of a remote server, or the command line
    MCPStatus status;
    bool operator==(const DiscoveredServer&) const = default;
};

class ClaudeMCPListParser {
  public:
    static std::vector<DiscoveredServer> parse(const std::string& output);
    static MCPStatus statusFromText(const std::string& statusText);
};

} // namespace vantorel

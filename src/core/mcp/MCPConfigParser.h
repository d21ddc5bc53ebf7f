// Turns pasted MCP JSON (a whole "mcpServers" block, an object of named
// servers, or one unnamed server) into server definitions or one message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantorel {

struct ParsedMCPServer {
    std::string name;
    std::string command;
    std::vector<std::string> args;
    std::optional<std::string> url;
    std::string transport;
    // Carried into the file so a server pasted with its credentials works.
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> headers;
    bool operator==(const ParsedMCPServer&) const = default;
};

struct MCPParseResult {
    std::variant<std::vector<ParsedMCPServer>, std::string> value;

    static MCPParseResult valid(std::vector<ParsedMCPServer> servers) {
        return {std::move(servers)};
    }
    static MCPParseResult invalid(std::string message) { return {std::move(message)}; }
    bool isValid() const { return value.index() == 0; }
    const std::vector<ParsedMCPServer>& servers() const { return std::get<0>(value); }
    const std::string& message() const { return std::get<1>(value); }
    bool operator==(const MCPParseResult&) const = default;
};

class MCPConfigParser {
  public:
    // None when the text is blank; the caller then shows its hints. Unicode
    // blanks (no-break spaces and the like) count as blanks outside strings.
    static std::optional<MCPParseResult> parseMCPConfig(const std::string& text);

    static constexpr const char* kInvalidJSON = "Invalid JSON";
    static constexpr const char* kWrapInName = R"(Wrap in server name: { "my-server": { ... } })";
    static constexpr const char* kNoMCPServers = "No mcpServers found in JSON";
    static constexpr const char* kNoValidServers = "No valid server configs found";
};

} // namespace vantorel

#include "core/mcp/ClaudeMCPListParser.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(ClaudeMCPListParserTest, ReadsTheToolsOutput) {
    // As printed by Claude Code 2.1 for an HTTP, a stdio, an SSE and a cloud server.
    const std::string output =
        "Checking MCP server health…\n"
        "\n"
        "web: http://127.0.0.1:38471/mcp (HTTP) - ✔ Connected\n"
        "fs: npx -y server-fs - ✘ Failed to connect — CONNECTION_CLOSED: Connection closed\n"
        "dead: http://127.0.0.1:1/sse (SSE) - ✘ Failed to connect\n"
        "claude.ai Gmail: https://gmail.example/mcp - ⚠ Needs authentication\n"
        "odd: target - Disconnected\n"
        "idle: target - pending\n"
        "no separator here\n";
    const std::vector<DiscoveredServer> expected = {
        {"web", "http://127.0.0.1:38471/mcp", MCPStatus::connected()},
        {"fs", "npx -y server-fs",
         MCPStatus::failed("✘ Failed to connect — CONNECTION_CLOSED: Connection closed")},
        {"dead", "http://127.0.0.1:1/sse", MCPStatus::failed("✘ Failed to connect")},
        {"claude.ai Gmail", "https://gmail.example/mcp", MCPStatus::needsAuth()},
        {"odd", "target", MCPStatus::connected()}, // "connected" is inside "Disconnected"
        {"idle", "target", MCPStatus::unknown()},
    };
    EXPECT_EQ(ClaudeMCPListParser::parse(output), expected);
}

TEST(ClaudeMCPListParserTest, EmptyAndUnmatchedTextGiveNothing) {
    EXPECT_TRUE(ClaudeMCPListParser::parse("").empty());
    EXPECT_TRUE(
        ClaudeMCPListParser::parse("No MCP servers configured. Use `claude mcp add`\n").empty());
}

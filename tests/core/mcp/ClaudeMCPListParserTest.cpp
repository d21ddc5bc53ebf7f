/*
 * Checks how ClaudeMCPListParser::parse turns the CLI's server listing into DiscoveredServer
 * records of name, target and status. Each test passes whole output text and compares the returned
 * vector, so both the order and the count of servers matter. Any line without the expected shape
 * is dropped with no error.
 */
#include "core/mcp/ClaudeMCPListParser.h"

#include <gtest/gtest.h>

#include <optional>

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
    // Header and blank lines and "no separator here" give no entry. As this list shows, a failed
    // line keeps its whole status text as the reason, "Needs authentication" gives needsAuth, and
    // a word it does not know, such as pending, gives unknown.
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

// The name ends at a colon that has a blank after it, and the target ends at a dash with blanks on
// both sides. A colon or dash without those blanks stays in the target. For example, "x: a-b -c -
// Connected" gives "a-b -c". Tabs and a trailing carriage return count as blanks. An empty name,
// target or status drops the line.
TEST(ClaudeMCPListParserTest, SeparatorsAreFoundWhereThePatternPutsThem) {
    const struct {
        const char* line;
        std::optional<DiscoveredServer> expected;
    } cases[] = {
        {"a:b - ok", std::nullopt}, // no blank after the colon
        {"name:  target  -  Connected  ",
         DiscoveredServer{"name", "target", MCPStatus::connected()}},
        {"x: a-b -c - Connected", DiscoveredServer{"x", "a-b -c", MCPStatus::connected()}},
        {"x: - - Connected", DiscoveredServer{"x", "-", MCPStatus::connected()}},
        {"x: url: y - Connected", DiscoveredServer{"x", "url: y", MCPStatus::connected()}},
        {"x: target -", std::nullopt},
        {"x: target -   ", std::nullopt},
        {"x:  - Connected", std::nullopt}, // no target
        {": t - Connected", std::nullopt}, // no name
        {"x: t\t-\tConnected\r", DiscoveredServer{"x", "t", MCPStatus::connected()}},
    };
    // Each case is one line of output: an expected server must come back alone and equal, and
    // every other case must give an empty vector.
    for (const auto& c : cases) {
        const auto found = ClaudeMCPListParser::parse(c.line);
        if (c.expected) {
            ASSERT_EQ(found.size(), 1u) << c.line;
            EXPECT_EQ(found[0], *c.expected) << c.line;
        } else {
            EXPECT_TRUE(found.empty()) << c.line;
        }
    }
}

// A project's long arguments made the tool print megabytes; lines without a
// separator used to cost the square of their length.
TEST(ClaudeMCPListParserTest, LongLinesWithoutASeparatorDoNotHideTheRest) {
    // The first line has a dash but only blanks after it, so it has no status. The second has
    // 300,000 colons and no blank after any of them. Only the third line is a server, and it must
    // still be found after both.
    std::string output = "big: node " + std::string(400'000, 'a') + " -" + std::string(1000, ' ');
    output += "\nlong: " + std::string(300'000, ':') + "\n";
    output += "ok: npx -y x - ✔ Connected\n";
    const auto found = ClaudeMCPListParser::parse(output);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (DiscoveredServer{"ok", "npx -y x", MCPStatus::connected()}));
}

// MCP servers of a session: tool names, "is connected" sentences and the
// debug log's connection lines.
#include "core/claude/MCPConnectionText.h"
#include "core/claude/MCPDebugLogParser.h"
#include "core/claude/MCPServerTracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>

using vantorel::ClaudeSessionState;
using vantorel::MCPConnectionEvent;
using vantorel::MCPConnectionText;
using vantorel::MCPDebugLogParser;
using vantorel::MCPServerTracker;

// mcpIsConnected returns the run of word characters and spaces that starts at a word character and
// ends right before " MCP is connected". The "!" in "Great! Linear" cuts the name to "Linear", and
// "x." yields nothing because the period sits just before the phrase. youHaveTools needs "is
// connected. You have", a number and " tools", so without the number it finds nothing. Non-ASCII
// letters count as word characters.
TEST(MCPConnectionTextTest, FindsTheReportedName) {
    struct Case {
        std::string text;
        std::optional<std::string> mcp, tools;
    } cases[] = {
        {"The github MCP is connected now.", "The github", std::nullopt},
        {"Great! Linear MCP is connected", "Linear", std::nullopt},
        {"ok: Slack is connected. You have 12 tools", std::nullopt, "Slack"},
        {"Slack is connected. You have tools", std::nullopt, std::nullopt},
        {"! MCP is connected MCP is connected", "MCP is connected", std::nullopt},
        {"é Ünïcode MCP is connected", "é Ünïcode", std::nullopt},
        {"nothing here", std::nullopt, std::nullopt},
        {"x. MCP is connected", std::nullopt, std::nullopt},
    };
    // In "! MCP is connected MCP is connected" the name cannot start at the space, so it starts at
    // the first "MCP" and stops at the earliest following phrase, giving "MCP is connected".
    for (const auto& c : cases) {
        EXPECT_EQ(MCPConnectionText::mcpIsConnected(c.text), c.mcp) << c.text;
        EXPECT_EQ(MCPConnectionText::youHaveTools(c.text), c.tools) << c.text;
    }
}

// On ASCII text both scanners must give exactly the capture of these std::regex patterns,
// including the lazy stop at the first phrase that fits, or nullopt where the regex finds nothing.
TEST(MCPConnectionTextTest, AgreesWithTheRegularExpressionsOnAsciiText) {
    const std::regex mcp(R"((\w[\w\s]*?) MCP is connected)");
    const std::regex tools(R"((\w[\w\s]*?) is connected\. You have \d+ tools)");
    const char* pieces[] = {" MCP is connected",
                            " is connected. You have ",
                            "3 tools",
                            " tools",
                            "a",
                            "b_",
                            " ",
                            "\n",
                            ".",
                            "!",
                            "7",
                            "MCP",
                            "x y"};
    // The fixed seed 42 keeps the 3,000 texts the same on each run. Each text joins 0 to 8 random
    // pieces, so the empty string is tried as well.
    std::mt19937 rng(42);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        std::smatch m;
        std::optional<std::string> want;
        if (std::regex_search(text, m, mcp))
            want = m[1].str();
        EXPECT_EQ(MCPConnectionText::mcpIsConnected(text), want) << "[" << text << "]";
        // Cleared so that a regex miss on the second pattern is compared against nullopt rather
        // than the first capture.
        want.reset();
        if (std::regex_search(text, m, tools))
            want = m[1].str();
        EXPECT_EQ(MCPConnectionText::youHaveTools(text), want) << "[" << text << "]";
    }
}

TEST(MCPConnectionTextTest, LongTextStaysLinear) {
    // A backtracking engine takes quadratic time on this.
    std::string text(2'000'000, 'a');
    // A space every seventh character gives many places where a name could start, but the period
    // right before " MCP is connected" lets none of them succeed. Both calls must return nullopt
    // and finish within five seconds together.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = ' ';
    text += ". MCP is connected";
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(MCPConnectionText::mcpIsConnected(text), std::nullopt);
    EXPECT_EQ(MCPConnectionText::youHaveTools(text), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

// Each event holds the quoted server name, a raw status, a version and a connection time, in that
// order. "Starting connection" maps to "connecting". "Successfully connected" maps to "connected"
// and keeps the trailing "in 523ms" as the time. A capabilities line leaves the status empty and
// takes serverVersion.name as the version. A failure stores "failed:" followed by everything from
// "Connection failed" to the line's end, and the colon after the quoted name is optional.
TEST(MCPDebugLogParserTest, LinesOfTheCurrentCli) {
    using Event = std::optional<MCPConnectionEvent>;
    struct Case {
        std::string line;
        Event event;
    } cases[] = {
        {R"(2026-12-14T05:59:08.738Z [DEBUG] MCP server "every-thing.v2": Starting connection with timeout of 30000ms)",
         MCPConnectionEvent{"every-thing.v2", "connecting", {}, {}}},
        {R"(2026-12-14T05:59:09.255Z [DEBUG] MCP server "every-thing.v2": Successfully connected (transport: stdio) in 523ms)",
         MCPConnectionEvent{"every-thing.v2", "connected", {}, "in 523ms"}},
        {R"(2026-12-14T05:59:09.256Z [DEBUG] MCP server "every-thing.v2": Connection established with capabilities: {"hasTools":true,"serverVersion":{"name":"mcp-servers/everything","version":"2.0.0"}})",
         MCPConnectionEvent{"every-thing.v2", "", "mcp-servers/everything", {}}},
        {R"(2026-12-14T05:59:08.748Z [DEBUG] MCP server "broken": Connection failed after 15ms, 15ms of it awake (ENOENT): ENOENT: no such file)",
         MCPConnectionEvent{
             "broken",
             "failed:Connection failed after 15ms, 15ms of it awake (ENOENT): ENOENT: no such file",
             {},
             {}}},
        {R"(MCP server "x" Connection failed)",
         MCPConnectionEvent{"x", "failed:Connection failed", {}, {}}},
        // Bytes that are not UTF-8 in the reason become U+FFFD, cut
        // characters at the end included: the text reaches labels and JSON.
        {"MCP server \"x\": Connection failed: spawn \xff\xfe ENOENT \xE2\x82",
         MCPConnectionEvent{
             "x", "failed:Connection failed: spawn \uFFFD\uFFFD ENOENT \uFFFD\uFFFD", {}, {}}},
        {"MCP server \"x\": Connection failed: caf\xC3\xA9 \xC3",
         MCPConnectionEvent{"x", "failed:Connection failed: caf\u00E9 \uFFFD", {}, {}}},
        {R"(MCP server "s": Starting connection ... Successfully connected capabilities: {"serverVersion":{"name":"srv"}})",
         MCPConnectionEvent{"s", "connected", "srv", {}}},
        {R"(MCP server "s": Authentication required)",
         MCPConnectionEvent{"s", "needsAuth", {}, {}}},
        {R"(MCP server "s" needs authentication)", MCPConnectionEvent{"s", "needsAuth", {}, {}}},
        {R"(MCP server "s": Successfully connected capabilities: {broken)",
         MCPConnectionEvent{"s", "connected", {}, {}}},
        {R"([DEBUG] MCP server "every-thing.v2": Sending SIGINT to MCP server process)",
         std::nullopt},
        {R"([DEBUG] [MCP] Server "x" connected with subscribe=true)", std::nullopt},
        {R"(MCP server "": Successfully connected)", std::nullopt},
    };
    // Each undecodable byte becomes its own U+FFFD, so the cut sequence \xE2\x82 turns into two. A
    // line with both "Starting connection" and "Successfully connected" reads as connected.
    // Capabilities JSON that does not parse still yields the status, just no version. Other
    // phrases, the "[MCP] Server" prefix or an empty name give no event.
    for (const auto& c : cases)
        EXPECT_EQ(MCPDebugLogParser::parseLine(c.line), c.event) << c.line;
}

// A tool name of the form mcp__server__tool adds or updates the server between the double
// underscores, and one without the second separator is skipped. Servers keep the order in which
// they were first seen, a repeated server only raises toolCount (github reaches 2), and a tool use
// marks it "connected". Underscores in the server part become spaces, and claude_ai_Gmail reads as
// "claude.ai Gmail".
TEST(MCPServerTrackerTest, ToolNames) {
    std::vector<ClaudeSessionState::MCPServerInfo> servers;
    MCPServerTracker t(servers);
    t.trackFromTool("mcp__github__search");
    t.trackFromTool("mcp__github__list");
    t.trackFromTool("mcp__my_server__run");
    t.trackFromTool("mcp__claude_ai_Gmail__search");
    t.trackFromTool("mcp__noseparator");
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].name, "github");
    EXPECT_EQ(servers[0].toolCount, 2);
    EXPECT_EQ(servers[0].statusRaw, "connected");
    EXPECT_EQ(servers[1].name, "my server");
    EXPECT_EQ(servers[2].name, "claude.ai Gmail");
}

TEST(MCPServerTrackerTest, ToolNamesMatchKnownServersInTheirToolNameForm) {
    std::vector<ClaudeSessionState::MCPServerInfo> servers;
    MCPServerTracker t(servers);
    // A server first known from the debug log is matched by its tool-name form, with the hyphen
    // and period written as underscores. The tool use adds no entry, counts one tool and replaces
    // the failed status with "connected".
    t.apply({"every-thing.v2", "failed:x", {}, {}});
    t.trackFromTool("mcp__every_thing_v2__echo");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].toolCount, 1);
    EXPECT_EQ(servers[0].statusRaw, "connected");

    // Seen in a tool name first: the debug log's real name replaces the guess.
    t.trackFromTool("mcp__my_db_prod__query");
    // The entry guessed from mcp__my_db_prod__ takes the log's name "my-db.prod" and its version,
    // keeping the tool count already gathered.
    t.apply({"my-db.prod", "connected", "db", "in 9ms"});
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[1].name, "my-db.prod");
    EXPECT_EQ(servers[1].toolCount, 1);
    EXPECT_EQ(servers[1].version, "db");
}

TEST(MCPServerTrackerTest, DebugEventsUpdateInOrderAndKeepStoredValues) {
    std::vector<ClaudeSessionState::MCPServerInfo> servers;
    MCPServerTracker t(servers);
    // Events apply in arrival order to one entry. "connecting" leaves connected false, an empty
    // status changes only the version, and an event without a time keeps the stored time.
    t.apply({"s", "connecting", {}, {}});
    EXPECT_FALSE(servers[0].connected);
    t.apply({"s", "connected", {}, "in 250ms"});
    t.apply({"s", "", "srv", {}});
    t.apply({"s", "connected", {}, {}}); // no time: the stored one stays
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_TRUE(servers[0].connected);
    EXPECT_EQ(servers[0].connectionTime, "in 250ms");
    EXPECT_EQ(servers[0].version, "srv");
    // A failure clears connected and stores the whole raw status, reason included.
    t.apply({"s", "failed:Connection failed", {}, {}});
    EXPECT_FALSE(servers[0].connected);
    EXPECT_EQ(servers[0].statusRaw, "failed:Connection failed");
}

TEST(MCPServerTrackerTest, ConnectedSentences) {
    std::vector<ClaudeSessionState::MCPServerInfo> servers;
    MCPServerTracker t(servers);
    t.apply({"My-GitHub-Server", "failed:x", {}, {}});
    // The sentence's "github" matches the known "My-GitHub-Server" though case and length differ,
    // so no entry is added and the failed status becomes "connected".
    t.trackFromText("github MCP is connected");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].statusRaw, "connected");
    // One text can carry both kinds of sentence: "Linear" comes from the MCP sentence and "Notion"
    // from the tools sentence. Each is added as a new "claude.ai" entry with toolCount 0, and the
    // "4 tools" figure is not stored as a count.
    t.trackFromText("Linear MCP is connected. Notion is connected. You have 4 tools");
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[1].name, "claude.ai Linear");
    EXPECT_EQ(servers[1].toolCount, 0);
    EXPECT_EQ(servers[2].name, "claude.ai Notion");
}

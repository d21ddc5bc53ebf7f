/*
 * Tests MCPConfigParser::parseMCPConfig, which gives no result for blank text and otherwise a
 * result that is either valid with ParsedMCPServer records or invalid with one of the parser's
 * message constants. The text may use an mcpServers wrapper or be a bare object of named servers.
 * The tests fix which message each unusable shape gets and how fields of the wrong type fall back
 * to defaults. They also check that Unicode blanks outside strings are skipped like ASCII
 * whitespace.
 */
#include "core/mcp/MCPConfigParser.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Builds an expected server whose last two fields, which these tests leave empty, are
// default-built.
ParsedMCPServer server(std::string name, std::string command, std::vector<std::string> args,
                       std::optional<std::string> url, std::string transport) {
    return {std::move(name),
            std::move(command),
            std::move(args),
            std::move(url),
            std::move(transport),
            {},
            {}};
}

} // namespace

TEST(MCPConfigParserTest, BlankTextHasNothingToParse) {
    EXPECT_FALSE(MCPConfigParser::parseMCPConfig("").has_value());
    // Only blank text gives no result at all. Every non-blank case in the later tests gets a
    // result, valid or not.
    EXPECT_FALSE(MCPConfigParser::parseMCPConfig(" \n\t\r\n ").has_value());
    // No-break, ideographic and line-separator blanks are blanks too.
    EXPECT_FALSE(MCPConfigParser::parseMCPConfig("\u00a0").has_value());
    EXPECT_FALSE(MCPConfigParser::parseMCPConfig("\u00a0\u00a0 \u3000\u2028\n").has_value());
}

TEST(MCPConfigParserTest, UnicodeBlanksSeparateTokensButStringsKeepThem) {
    // As copied from a web page: indented with no-break spaces.
    const std::string text = "\u00a0{\n\u00a0\u00a0\"a\u00a0b\":\u00a0{\"command\":\u2003\"x\","
                             "\u00a0\"args\": [\"\u00a0\", \"q\\\"\u00a0\"]}}\u00a0\n";
    // The Unicode blanks between tokens must be skipped, while the ones inside the key and the
    // args strings come back unchanged.
    auto r = MCPConfigParser::parseMCPConfig(text);
    ASSERT_TRUE(r && r->isValid()) << (r ? r->message() : "blank");
    ASSERT_EQ(r->servers().size(), 1u);
    EXPECT_EQ(r->servers()[0].name, "a\u00a0b");
    EXPECT_EQ(r->servers()[0].command, "x");
    EXPECT_EQ(r->servers()[0].args, (std::vector<std::string>{"\u00a0", "q\"\u00a0"}));
    // A byte that is not UTF-8 is passed on, and the JSON reader refuses it.
    auto bad = MCPConfigParser::parseMCPConfig("{\"a\": {\"command\": \"x\"}}\xa0");
    // The trailing byte is not part of a UTF-8 sequence, so it is not skipped as a blank. The
    // result therefore exists, but it holds kInvalidJSON rather than a server.
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->message(), MCPConfigParser::kInvalidJSON);
}

// Worked shapes. A top-level array, string or number, a trailing comma, a comment or cut-off text
// each give kInvalidJSON. An empty mcpServers, or one whose values are not objects, gives
// kNoValidServers. An mcpServers array, or keys without server objects, gives kNoMCPServers. A
// lone body with command or url but no name gives kWrapInName.
TEST(MCPConfigParserTest, MessagesForUnusableText) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[]", MCPConfigParser::kInvalidJSON},
        {"\"fs\"", MCPConfigParser::kInvalidJSON},
        {"42", MCPConfigParser::kInvalidJSON},
        {R"({"a": {"command": "x"},})", MCPConfigParser::kInvalidJSON},
        {"{/* c */ \"a\": {\"command\": \"x\"}}", MCPConfigParser::kInvalidJSON},
        {"{\"a\": ", MCPConfigParser::kInvalidJSON},
        {R"({"mcpServers": {}})", MCPConfigParser::kNoValidServers},
        {R"({"mcpServers": {"a": "x", "b": 1}})", MCPConfigParser::kNoValidServers},
        {R"({"mcpServers": [{"command": "x"}]})", MCPConfigParser::kNoMCPServers},
        {R"({"command": "npx", "args": ["-y"]})", MCPConfigParser::kWrapInName},
        {R"({"url": "https://x"})", MCPConfigParser::kWrapInName},
        {R"({"type": "http"})", MCPConfigParser::kNoMCPServers},
        {R"({"other": 1})", MCPConfigParser::kNoMCPServers},
    };
    for (const auto& c : cases) {
        auto r = MCPConfigParser::parseMCPConfig(c.text);
        ASSERT_TRUE(r.has_value()) << c.text;
        ASSERT_FALSE(r->isValid()) << c.text;
        EXPECT_EQ(r->message(), c.message) << c.text;
    }
    EXPECT_EQ(std::string(MCPConfigParser::kWrapInName),
              R"(Wrap in server name: { "my-server": { ... } })");
}

// Transport defaults to "stdio", becomes "url" when only a string url is given, and takes a string
// type as it is. A field of the wrong type is dropped: url 5, command 7 and type 3 all fall back.
// An args array with any non-string element comes back empty. Members whose value is not an object
// are skipped.
TEST(MCPConfigParserTest, ServersFromEachShape) {
    const struct {
        const char* text;
        std::vector<ParsedMCPServer> servers;
    } cases[] = {
        {"\n\n"
         R"({"mcpServers": {"fs": {"command": "npx", "args": ["-y", "fs"]},
                    "web": {"url": "https://w/mcp"}}})"
         "\n",
         {server("fs", "npx", {"-y", "fs"}, std::nullopt, "stdio"),
          server("web", "", {}, "https://w/mcp", "url")}},
        // Text order is kept, and a bare object of named servers qualifies.
        {R"({"zeta": {"command": "z"}, "alpha": {"note": 1}, "skip": "text"})",
         {server("zeta", "z", {}, std::nullopt, "stdio"),
          server("alpha", "", {}, std::nullopt, "stdio")}},
        {R"({"s": {"type": "sse", "url": 5}})", {server("s", "", {}, std::nullopt, "sse")}},
        {R"({"s": {"type": "sse", "url": "https://s"}})",
         {server("s", "", {}, "https://s", "sse")}},
        {R"({"s": {"command": 7, "args": ["a", 1], "type": 3}})",
         {server("s", "", {}, std::nullopt, "stdio")}},
        // With "mcpServers" present, servers beside it play no part.
        {R"({"mcpServers": {"in": {"command": "i"}}, "out": {"command": "o"}})",
         {server("in", "i", {}, std::nullopt, "stdio")}},
    };
    for (const auto& c : cases) {
        auto r = MCPConfigParser::parseMCPConfig(c.text);
        ASSERT_TRUE(r && r->isValid()) << c.text;
        EXPECT_EQ(r->servers(), c.servers) << c.text;
    }
}

TEST(MCPConfigParserTest, CarriesEnvironmentAndHeaders) {
    // Headers and env are carried only when every value in them is a string.
    auto r = MCPConfigParser::parseMCPConfig(
        R"({"api": {"type": "http", "url": "https://a", "headers": {"Authorization": "Bearer t"},
            "env": {"TOKEN": "x"}}, "odd": {"command": "c", "env": {"N": 1}}})");
    ASSERT_TRUE(r && r->isValid());
    ASSERT_EQ(r->servers().size(), 2u);
    EXPECT_EQ(r->servers()[0].headers.at("Authorization"), "Bearer t");
    EXPECT_EQ(r->servers()[0].env.at("TOKEN"), "x");
    EXPECT_TRUE(r->servers()[1].env.empty()) << "a non-string value empties the environment";
}

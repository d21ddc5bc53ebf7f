/*
 * Checks that MCPArgumentsText turns an argument list into one line of shell-style text and back.
 * join leaves plain arguments bare and puts the others in single quotes, writing an embedded quote
 * as '\''. split must read every joined line back to the same list. split also takes typed text
 * with double quotes, backslashes and wide spaces, and refuses text a shell would not finish, with
 * a message that names the cause.
 */
#include "core/mcp/views/MCPArgumentsText.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Args = std::vector<std::string>;

// Each case fixes the exact text join must produce and requires the round trip to give back the
// list. Empty arguments survive only as ''. For example {"it's"} shows as 'it'\''s': the quote is
// closed, an escaped quote follows, the quote reopens, and split reads one argument back.
TEST(MCPArgumentsTextTest, EveryListSurvivesShowingAndReadingBack) {
    const struct {
        Args args;
        std::string shown;
    } cases[] = {
        {{}, ""},
        {{"-y", "@org/mcp-server", "--port=8080", "a,b:c%d+e"},
         "-y @org/mcp-server --port=8080 a,b:c%d+e"},
        {{"/opt/my tools/x.js", "--title", "two words"},
         "'/opt/my tools/x.js' --title 'two words'"},
        {{""}, "''"},
        {{"", "", "x", ""}, "'' '' x ''"},
        {{"it's"}, "'it'\\''s'"},
        {{"'"}, "''\\'''"},
        {{"say \"hi\""}, "'say \"hi\"'"},
        {{"C:\\dir\\file", "\\", "a\\ b"}, "'C:\\dir\\file' '\\' 'a\\ b'"},
        {{"$HOME", "~/x", "*.js", "a;b", "a|b", "#c", "`id`", "!x"},
         "'$HOME' '~/x' '*.js' 'a;b' 'a|b' '#c' '`id`' '!x'"},
        {{"tab\there", "line\nbreak", " lead", "trail "},
         "'tab\there' 'line\nbreak' ' lead' 'trail '"},
        {{"caf\u00e9", "no\u00a0break", "\u65e5\u672c"},
         "'caf\u00e9' 'no\u00a0break' '\u65e5\u672c'"},
        {{"\"", "\\\"", "'\"'"}, "'\"' '\\\"' ''\\''\"'\\'''"},
    };
    for (const auto& c : cases) {
        const std::string shown = MCPArgumentsText::join(c.args);
        EXPECT_EQ(shown, c.shown);
        auto back = MCPArgumentsText::split(shown);
        // ASSERT stops the case when split fails, since *back would then have no value; the shown
        // text and the error go into the message.
        ASSERT_TRUE(back) << shown << ": " << back.error();
        EXPECT_EQ(*back, c.args) << shown;
    }
}

TEST(MCPArgumentsTextTest, TypedTextSplitsAsAShellWould) {
    const struct {
        std::string typed;
        Args args;
    } cases[] = {
        {"  -y   b  ", {"-y", "b"}},
        {"\t-y\u00a0b\u3000c\n", {"-y", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"pre'mid dle'post", {"premid dlepost"}},
        {"\"\" ''", {"", ""}},
        {"a\\ b \\\"c\\\" \\\\", {"a b", "\"c\"", "\\"}},
        {"\"x \\\" \\\\ \\$ \\` \\n y\"", {"x \" \\ $ ` \\n y"}},
        {"'a\\b' \"a\\b\"", {"a\\b", "a\\b"}},
        {"one\\\ntwo", {"onetwo"}},
        {"$HOME ~ *", {"$HOME", "~", "*"}},
        {"\\\u00a0x", {"\u00a0x"}},
        {"caf\u00e9 \xff", {"caf\u00e9", "\xff"}},
    };
    for (const auto& c : cases) {
        auto got = MCPArgumentsText::split(c.typed);
        ASSERT_TRUE(got) << c.typed << ": " << got.error();
        EXPECT_EQ(*got, c.args) << c.typed;
    }
}

// Unfinished text gives an error and no partial list, and every message starts with "Args:". In
// "\"b\\\"" the backslash escapes the closing double quote, so the quote counts as unclosed.
TEST(MCPArgumentsTextTest, TextAShellWouldNotFinishIsRefused) {
    const struct {
        std::string typed;
        std::string message;
    } cases[] = {
        {"'/opt/my tools", "Args: a single quote (') is not closed"},
        {"a \"b", "Args: a double quote (\") is not closed"},
        {"\"b\\\"", "Args: a double quote (\") is not closed"},
        {"it's", "Args: a single quote (') is not closed"},
        {"x \\", "Args: a backslash at the end escapes nothing"},
    };
    for (const auto& c : cases) {
        auto got = MCPArgumentsText::split(c.typed);
        ASSERT_FALSE(got) << c.typed;
        EXPECT_EQ(got.error(), c.message) << c.typed;
    }
}

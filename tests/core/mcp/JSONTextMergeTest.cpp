// Laying a changed value out over its old text: what stays, where separators
// go, and that the result always reads back as the new value.
#include "core/mcp/JSONTextMerge.h"
#include "core/mcp/JSONTextEdit.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantorel;
using json = nlohmann::json;

// Each case merges next over the old text and then checks three things: the exact text, that
// validate accepts it, and that it parses back equal to next. Values that stay equal as JSON keep
// their old spelling, so 1E+2 stands for 100 and -0 for 0. A removed member takes its comma with
// it. New members use two spaces per depth level: at depth 1 a member sits at 4 spaces and the
// closing brace at 2.
TEST(JSONTextMergeTest, KeepsTheTextOfEveryPartThatStayedEqual) {
    const struct {
        const char* label;
        std::string old;
        const char* next;
        int depth;
        std::string expected;
    } cases[] = {
        {"unchanged", R"({"a": 1E+2, "b": [-0, 1.10, 1e-7], "c": "\/"})",
         R"({"a": 100, "b": [0, 1.1, 1e-7], "c": "/"})", 0,
         R"({"a": 1E+2, "b": [-0, 1.10, 1e-7], "c": "\/"})"},
        {"one member changed", "{\n  \"a\": 1E+2,\n  \"b\": \"x\"\n}", R"({"a": 100, "b": "y"})", 0,
         "{\n  \"a\": 1E+2,\n  \"b\": \"y\"\n}"},
        {"nested change", R"({"h": {"k": -0, "v": "a"}, "x": 0.1000})",
         R"({"h": {"k": 0, "v": "b"}, "x": 0.1})", 0, R"({"h": {"k": -0, "v": "b"}, "x": 0.1000})"},
        {"first removed", "{\n  \"a\": 1,\n  \"b\": -0\n}", R"({"b": 0})", 0, "{\n  \"b\": -0\n}"},
        {"middle removed", R"({"a": 1, "b": 2, "c": 1.10})", R"({"a": 1, "c": 1.1})", 0,
         R"({"a": 1, "c": 1.10})"},
        {"last removed", R"({"a": -0.0, "b": 2, "c": 3})", R"({"a": -0.0, "b": 2})", 0,
         R"({"a": -0.0, "b": 2})"},
        {"all removed", R"({ "a": 1 })", "{}", 0, "{}"},
        {"added after the kept", "{\n      \"x\": 1e-7\n    }", R"({"x": 1e-7, "y": [1]})", 2,
         "{\n      \"x\": 1e-7,\n      \"y\": [\n        1\n      ]\n    }"},
        {"added in place of the removed", R"({"a": 1})", R"({"b": 2})", 1, "{\n    \"b\": 2\n  }"},
        {"array grows", "[\n  \"a\",\n  1.10\n]", R"(["a", 1.1, "c"])", 0,
         "[\n  \"a\",\n  1.10,\n  \"c\"\n]"},
        {"array shrinks", "[\n  -0,\n  1,\n  2\n]", "[0]", 0, "[\n  -0\n]"},
        {"array element changed", "[1E+2, \"a\", 12345678901234567890]",
         R"([100, "b", 12345678901234567890])", 0, "[1E+2, \"b\", 12345678901234567890]"},
        {"type changed", R"({"a": [1E+2], "b": 1.10})", R"({"a": {"c": 1}, "b": 1.1})", 0,
         "{\"a\": {\n    \"c\": 1\n  }, \"b\": 1.10}"},
        // Readers keep the last of a key held twice: the other goes.
        {"key held twice", R"({"d": 1, "k": -0, "d": 2E+2})", R"({"d": 200, "k": 1})", 0,
         R"({"k": 1, "d": 2E+2})"},
    };
    for (const auto& c : cases) {
        const json next = json::parse(c.next);
        // Passing the same depth twice means the old text stays where it sits. The second depth is
        // where the merged text will stand, and the later test gives it a different value.
        const std::string merged = JSONTextMerge::merge(c.old, c.depth, next, c.depth);
        EXPECT_EQ(merged, c.expected) << c.label;
        EXPECT_TRUE(JSONTextEdit::validate(merged)) << c.label;
        // With a null callback and exceptions off, parse returns a discarded value on bad text
        // instead of throwing. A broken merge then fails this comparison, and the loop still goes
        // on to the other cases.
        EXPECT_EQ(json::parse(merged, nullptr, false), next) << c.label;
    }
}

// A switched-off server moves between our store and Claude Code's file,
// where it stands at another depth: its text moves with it and comes back.
TEST(JSONTextMergeTest, TextMovesBetweenDepthsAndBack) {
    // The same object at depth 4 and at depth 3. Every line after the first moves by two spaces
    // per level, and the first line has no margin to change.
    const std::string atFour = "{\n          \"n\": 1E+2,\n          \"h\": {\n            \"k\": "
                               "-0\n          }\n        }";
    const std::string atThree =
        "{\n        \"n\": 1E+2,\n        \"h\": {\n          \"k\": -0\n        }\n      }";
    EXPECT_EQ(JSONTextMerge::reindent(atFour, 4, 3), atThree);
    EXPECT_EQ(JSONTextMerge::reindent(atThree, 3, 4), atFour);
    // A line with less margin than the shift is left as it is. Here "2]" has no margin at all, so
    // going from depth 1 to 0 changes nothing.
    EXPECT_EQ(JSONTextMerge::reindent("[1,\n2]", 1, 0), "[1,\n2]") << "never below the margin";

    const json next = json::parse(R"({"n": 100, "h": {"k": 0}, "new": "v"})");
    // With different depths, the merge reindents the kept text to depth 3 and lays the new member
    // out at that depth. The comma goes after the last kept member.
    EXPECT_EQ(JSONTextMerge::merge(atFour, 4, next, 3),
              "{\n        \"n\": 1E+2,\n        \"h\": {\n          \"k\": -0\n        },\n"
              "        \"new\": \"v\"\n      }");
}

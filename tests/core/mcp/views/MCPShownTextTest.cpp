#include "core/mcp/views/MCPShownText.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
const std::string kEllipsis = "\u2026";
}

TEST(MCPShownTextTest, CutsToWholeCharactersAndMarksTheCut) {
    const std::string flag = "\U0001F1EB\U0001F1F7"; // one character, two code points
    const std::string accented = "e\u0301";          // e and a combining accent
    struct Case {
        std::string text;
        size_t count;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"", 3, ""},
        {"abc", 3, "abc"},
        {"abcd", 3, "abc" + kEllipsis},
        {flag + flag + flag, 2, flag + flag + kEllipsis},
        {accented + accented, 1, accented + kEllipsis},
        {accented + accented, 2, accented + accented},
        {"caf\u00e9 au lait", 4, "caf\u00e9" + kEllipsis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPShownText::cut(c.text, c.count), c.shown) << c.text;
}

TEST(MCPShownTextTest, MegabytesOfTextComeOutAtTheirShownLength) {
    const std::string big(3 * 1024 * 1024, 'x');
    EXPECT_EQ(MCPShownText::cut(big), std::string(MCPShownText::kLine, 'x') + kEllipsis);
    // A text of endless combining marks is one character: still bounded.
    std::string marks = "a";
    for (int i = 0; i < 200000; ++i)
        marks += "\u0301";
    EXPECT_LE(MCPShownText::cut(marks, 10).size(), 10 * 32 + kEllipsis.size());
}

TEST(MCPShownTextTest, JoinsArgumentsUpToTheCut) {
    EXPECT_EQ(MCPShownText::joined({}), "");
    EXPECT_EQ(MCPShownText::joined({"-y", "@org/server", "two words"}), "-y @org/server two words");
    EXPECT_EQ(MCPShownText::joined({"abc", "def"}, 5), "abc d" + kEllipsis);
    // 2,000 arguments of 2.5 KB: the line is as long as a short one.
    const std::vector<std::string> many(2000, std::string(2560, 'a'));
    const std::string shown = MCPShownText::joined(many);
    EXPECT_EQ(shown, std::string(MCPShownText::kLine, 'a') + kEllipsis);
}

TEST(MCPShownTextTest, OnlyValuesUpToTheLimitAreEditable) {
    EXPECT_TRUE(MCPShownText::isEditable(std::string(MCPShownText::kEditable, 'a')));
    EXPECT_FALSE(MCPShownText::isEditable(std::string(MCPShownText::kEditable + 1, 'a')));
}

// Fields and messages are cut first and then show their direction controls:
// a megabyte of overrides comes out bounded, and none of them is left.
TEST(MCPShownTextTest, FieldsAndMessagesShowTheirDirectionControlsAfterTheCut) {
    const std::string rlo = "\u202e";
    EXPECT_EQ(MCPShownText::field("npx-" + rlo + "evil"), "npx-<U+202E>evil");
    EXPECT_EQ(MCPShownText::name(rlo + "evil"), "<U+202E>evil");
    EXPECT_EQ(MCPShownText::message("\"a" + rlo + "b\" is defined in the project's .mcp.json"),
              "\"a<U+202E>b\" is defined in the project's .mcp.json");
    std::string overrides;
    for (int i = 0; i < 300000; ++i)
        overrides += rlo;
    const std::string shown = MCPShownText::field(overrides, 10);
    EXPECT_EQ(shown.size(), 10 * std::string("<U+202E>").size() + kEllipsis.size());
    EXPECT_EQ(shown.find(rlo), std::string::npos);
}

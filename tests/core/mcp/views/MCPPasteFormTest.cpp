#include "core/mcp/views/MCPPasteForm.h"
#include "../MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerRegistry.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(MCPPasteFormTest, ResultAndButtonFollowTheCurrentText) {
    MCPPasteForm form;
    int changes = 0;
    ConnectionHolder hold;
    hold += form.signalChanged().connect([&] { ++changes; });

    EXPECT_EQ(MCPPasteForm::placeholder().size(), 114u);
    form.setInput(MCPPasteForm::placeholder());
    ASSERT_TRUE(form.result() && form.result()->isValid());
    ASSERT_EQ(form.result()->servers().size(), 1u);
    EXPECT_EQ(form.result()->servers()[0].name, "my-server");
    EXPECT_EQ(form.result()->servers()[0].transport, "stdio");
    EXPECT_EQ(form.addButtonLabel(), "Add server");

    form.setInput(R"({"a": {"command": "x"}, "b": {"url": "https://b"}, "c": {"command": "y"}})");
    EXPECT_EQ(form.addButtonLabel(), "Add 3 servers");

    form.setInput(R"({"command": "npx"})");
    ASSERT_TRUE(form.result());
    EXPECT_EQ(form.result()->message(), MCPConfigParser::kWrapInName);

    form.setInput(" \n\t");
    EXPECT_FALSE(form.result()) << "blank text shows the hints";
    form.setInput(" \n\t");
    EXPECT_EQ(changes, 4);
}

class MCPPasteFormAddTest : public testing::Test {
  protected:
    test::TempHome home;
    void SetUp() override {
        test::installFakeClaude(home);
        test::writeFile(home.file("project/list.txt"), "");
        test::writeFile(home.file(".claude.json"), R"({"mcpServers": {"old": {"command": "o"}}})");
        test::writeFile(home.file(".claude/mcp-needs-auth-cache.json"), R"({"cloudy": {}})");
    }
};

TEST_F(MCPPasteFormAddTest, AddsOnlyNewServersWithWhatWasPasted) {
    MCPServerRegistry registry;
    registry.setProjectDirectory(home.file("project"));
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));

    MCPPasteForm form;
    form.setInput(R"({"mcpServers": {
        "old": {"command": "changed"},
        "cloudy": {"command": "c"},
        "web": {"url": "https://w", "headers": {"Authorization": "Bearer t"}},
        "my tool!": {"command": "t", "args": ["-v"], "env": {"KEY": "v"}}}})");
    const auto existing = form.existingNames(registry.servers());
    EXPECT_EQ(MCPPasteForm::existingLine(existing), "Already exists: old, cloudy");
    EXPECT_EQ(form.addButtonLabel(), "Add 4 servers");

    EXPECT_EQ(form.addParsedServers(registry), 2);
    EXPECT_EQ(form.addParsedServers(registry), 0) << "a second press while adding adds nothing";
    ASSERT_TRUE(test::settle(registry));
    const auto file = test::readJson(home.file(".claude.json"))["mcpServers"];
    EXPECT_EQ(file["old"]["command"], "o");
    EXPECT_FALSE(file.contains("cloudy"));
    EXPECT_EQ(file["web"]["type"], "http");
    EXPECT_EQ(file["web"]["headers"]["Authorization"], "Bearer t");
    const auto& tool = file["my tool"];
    EXPECT_EQ(tool["args"], nlohmann::json::array({"-v"}));
    EXPECT_EQ(tool["env"]["KEY"], "v");

    EXPECT_EQ(form.addParsedServers(registry), 0) << "a second press adds nothing new";
}

#include "core/mcp/views/MCPEditDraft.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Edit = MCPEditDraft::Edit;

namespace {
MCPServerEntry entry(const std::string& name) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.command = "npx";
    e.args = {"-y", "@org/server"};
    e.envVars = {{"TOKEN", "secret"}};
    return e;
}
} // namespace

TEST(MCPEditDraftTest, TypedTextsBecomeWhatTheRegistryStores) {
    struct Case {
        std::string command, args, url;
        Edit edit;
    };
    const std::vector<Case> cases = {
        {" npx\t", "  -y  @org/s   ", "", {"npx", {"-y", "@org/s"}, std::nullopt}},
        {"", "   ", " \t ", {"", {}, std::nullopt}},
        {"run", "\"a b\"", " https://x ", {"run", {"\"a", "b\""}, "https://x"}},
        {"\u00a0cmd\u2003", "a\tb", "", {"cmd", {"a\tb"}, std::nullopt}},
        {"cmd\n", "a\nb", "", {"cmd\n", {"a\nb"}, std::nullopt}},
    };
    for (const auto& c : cases) {
        MCPEditDraft d;
        d.command = c.command;
        d.args = c.args;
        d.url = c.url;
        EXPECT_EQ(d.parsed(), c.edit) << c.command << "|" << c.args << "|" << c.url;
    }
}

TEST(MCPEditDraftTest, SavesOnlyOntoTheServerItWasLoadedFrom) {
    MCPEditDraft d;
    auto a = entry("a");
    a.url = "https://a";
    d.start(a);
    EXPECT_EQ(d.args, "-y @org/server");
    EXPECT_EQ(d.url, "https://a");
    EXPECT_TRUE(d.isEditing("a"));

    std::vector<std::string> saved;
    const auto update = [&](const std::string& id, const Edit& edit,
                            const std::map<std::string, std::string>& env) {
        saved.push_back(id);
        EXPECT_EQ(edit.args, a.args);
        EXPECT_EQ(env, a.envVars);
    };
    d.save(entry("b"), update);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(d.editingID());

    d.start(a);
    d.start(entry("b")); // moving edit mode drops a's texts
    EXPECT_EQ(d.url, "");
    d.cancel();
    d.save(a, update);
    EXPECT_TRUE(saved.empty());

    d.start(a);
    d.save(a, update);
    EXPECT_EQ(saved, std::vector<std::string>{"a"});
}

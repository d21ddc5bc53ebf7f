/*
 * Checks MCPEditDraft, the text form for a server's command, args and url. start loads an entry's
 * values as texts, with args joined shell-style, and remembers the entry's id. parsed turns the
 * texts back into an Edit and takes the entry's current value for each field the user left as
 * loaded. save hands that Edit and the entry's env vars to an update function and closes the form
 * when the update succeeds. saveTo writes through the registry and closes only when its background
 * write ends. Args that do not parse, refusals and failed writes all keep the form open with
 * error() set.
 */
#include "core/mcp/views/MCPEditDraft.h"
#include "../MCPTestSupport.h"
#include "core/mcp/MCPServerRegistry.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Edit = MCPEditDraft::Edit;

namespace {
// A command-based entry with two args and one env var, so the tests can see args and env reach the
// update unchanged.
MCPServerEntry entry(const std::string& name) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.command = "npx";
    e.args = {"-y", "@org/server"};
    e.envVars = {{"TOKEN", "secret"}};
    return e;
}
} // namespace

// Changed texts are trimmed, including U+00A0 and U+2003, but the command "cmd\n" keeps its
// newline. A blank url becomes nullopt. A blank args text becomes an empty list even though the
// entry held {"old"}, because the text differs from what start loaded.
TEST(MCPEditDraftTest, TypedTextsBecomeWhatTheRegistryStores) {
    struct Case {
        std::string command, args, url;
        Edit edit;
    };
    const std::vector<Case> cases = {
        {" npx\t", "  -y  @org/s   ", "", {"npx", {"-y", "@org/s"}, std::nullopt}},
        {"", "   ", " \t ", {"", {}, std::nullopt}},
        {"run", "\"a b\"", " https://x ", {"run", {"a b"}, "https://x"}},
        {"\u00a0cmd\u2003", "a\tb", "", {"cmd", {"a", "b"}, std::nullopt}},
        {"cmd\n", "'a\nb'", "", {"cmd\n", {"a\nb"}, std::nullopt}},
    };
    MCPServerEntry blank;
    blank.id = blank.name = "s";
    blank.args = {"old"};
    for (const auto& c : cases) {
        MCPEditDraft d;
        d.start(blank);
        d.command = c.command;
        d.args = c.args;
        d.url = c.url;
        // Parsed against the same entry start loaded, so only the fields set in this case differ
        // from its stored values.
        auto got = d.parsed(blank);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, c.edit) << c.command << "|" << c.args << "|" << c.url;
    }
}

// start must render awkward args (spaces, empty, a quote, a backslash) so that they parse back to
// exactly the same list. A save with every field as loaded returns false without calling update,
// yet still closes the form.
TEST(MCPEditDraftTest, UntouchedFieldsKeepTheStoredValuesExactly) {
    MCPServerEntry e = entry("a");
    e.command = " node ";
    e.args = {"/opt/my tools/x.js", "--title", "two words", "", "it's", "C:\\x"};
    e.url = " ";
    MCPEditDraft d;
    d.start(e);
    EXPECT_EQ(d.args, "'/opt/my tools/x.js' --title 'two words' '' 'it'\\''s' 'C:\\x'");

    int updates = 0;
    const auto update =
        [&](const std::string&, const Edit&,
            const std::map<std::string, std::string>&) -> std::optional<std::string> {
        ++updates;
        return std::nullopt;
    };
    EXPECT_FALSE(d.save(e, update)) << "nothing changed, nothing written";
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(d.editingID());

    d.start(e);
    d.command = "node";
    Edit edit;
    EXPECT_TRUE(
        d.save(e,
               [&](const std::string&, const Edit& given,
                   const std::map<std::string, std::string>& env) -> std::optional<std::string> {
                   edit = given;
                   EXPECT_EQ(env, e.envVars);
                   return std::nullopt;
               }));
    // Only the command changed. Args and the url " " come back verbatim rather than reparsed, so
    // the url stays " ", where a typed " \t " would have become nullopt.
    EXPECT_EQ(edit, (Edit{"node", e.args, " "}));

    // A field left alone takes the server's value as it is now, not as it was.
    d.start(e);
    // Untouched fields fall back to the entry passed to parsed, not the one given to start.
    MCPServerEntry changedMeanwhile = e;
    changedMeanwhile.args = {"newer"};
    d.url = "https://x";
    ASSERT_TRUE(d.parsed(changedMeanwhile));
    EXPECT_EQ(d.parsed(changedMeanwhile)->args, std::vector<std::string>{"newer"});
}

// Three saves in a row. The first has args that do not parse, so update is never called and the
// split error is shown. The second reaches update, whose first call refuses, and the form stays
// open with that reason. The third succeeds, which closes the form and clears the error.
TEST(MCPEditDraftTest, RefusedSavesKeepTheFormOpenWithTheReason) {
    const MCPServerEntry a = entry("a");
    MCPEditDraft d;
    int updates = 0;
    const auto update =
        [&](const std::string&, const Edit&,
            const std::map<std::string, std::string>&) -> std::optional<std::string> {
        ++updates;
        return updates == 1 ? std::optional<std::string>("refused here") : std::nullopt;
    };
    d.start(a);
    d.args = "'unclosed";
    EXPECT_FALSE(d.save(a, update));
    EXPECT_TRUE(d.isEditing("a"));
    EXPECT_EQ(d.error(), "Args: a single quote (') is not closed");
    EXPECT_EQ(updates, 0) << "text that does not parse is never saved";

    d.args = "-y other";
    EXPECT_FALSE(d.save(a, update));
    EXPECT_TRUE(d.isEditing("a"));
    EXPECT_EQ(d.error(), "refused here");
    EXPECT_TRUE(d.save(a, update));
    EXPECT_FALSE(d.editingID());
    EXPECT_FALSE(d.error());

    d.start(a);
    d.args = "'";
    EXPECT_FALSE(d.save(a, update));
    d.cancel();
    EXPECT_FALSE(d.error()) << "cancel drops the message with the form";
}

// save checks the entry against the id the form was started on. A mismatch calls nothing and
// closes the form, and so does a save after cancel. start on another entry replaces the texts, so
// a's url is gone.
TEST(MCPEditDraftTest, SavesOnlyOntoTheServerItWasLoadedFrom) {
    MCPEditDraft d;
    auto a = entry("a");
    a.url = "https://a";
    d.start(a);
    EXPECT_EQ(d.args, "-y @org/server");
    EXPECT_EQ(d.url, "https://a");
    EXPECT_TRUE(d.isEditing("a"));

    std::vector<std::string> saved;
    const auto update =
        [&](const std::string& id, const Edit& edit,
            const std::map<std::string, std::string>& env) -> std::optional<std::string> {
        saved.push_back(id);
        EXPECT_EQ(edit.args, a.args);
        EXPECT_EQ(env, a.envVars);
        return std::nullopt;
    };
    d.command = "changed";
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
    d.command = "changed";
    d.save(a, update);
    EXPECT_EQ(saved, std::vector<std::string>{"a"});
}

// The fake claude lists an empty list.txt, so no server is reported by the tool. Global g lives in
// ~/.claude.json and project p in the project's .mcp.json. Saving p is refused at once with the
// editRefusal text, and the file keeps its command.
TEST(MCPEditDraftRegistryTest, SavesGlobalServersAndChecksThemRefusesProjectOnes) {
    test::TempHome home;
    test::installFakeClaude(home);
    const std::string project = home.file("project");
    test::writeFile(project + "/list.txt", "");
    test::writeFile(home.file(".claude.json"),
                    R"({"mcpServers": {"g": {"command": "node", "args": ["a b"]}}})");
    test::writeFile(project + "/.mcp.json", R"({"mcpServers": {"p": {"command": "x"}}})");
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // Waits for the load's own status check to end, so the status read after the save reflects
    // that save.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    const auto find = [&](const std::string& id) {
        for (const auto& e : registry.servers())
            if (e.id == id)
                return e;
        return MCPServerEntry{};
    };

    MCPEditDraft d;
    d.start(find("p"));
    d.command = "y";
    EXPECT_FALSE(d.saveTo(registry, find("p")));
    EXPECT_EQ(d.error(), "\"p\" is defined in the project's .mcp.json; edit it there");
    EXPECT_TRUE(d.isEditing("p"));
    EXPECT_EQ(test::readJson(project + "/.mcp.json")["mcpServers"]["p"]["command"], "x");

    d.start(find("g"));
    d.command = "deno";
    int settled = 0;
    // saveTo returns true once the registry accepts the edit; the form stays open and the callback
    // runs only when the write has ended.
    EXPECT_TRUE(d.saveTo(registry, find("g"), [&] { ++settled; }));
    EXPECT_TRUE(d.isEditing("g")) << "open until the write is over";
    ASSERT_TRUE(test::runMainLoopUntil([&] { return settled == 1; }));
    EXPECT_FALSE(d.isEditing("g"));
    const auto file = test::readJson(home.file(".claude.json"))["mcpServers"]["g"];
    EXPECT_EQ(file["command"], "deno");
    // Args the user did not touch reach the file as the one-element list they were, not split at
    // the space.
    EXPECT_EQ(file["args"], nlohmann::json::array({"a b"}));
    EXPECT_EQ(find("g").status, MCPStatus::connecting()) << "checked once written";

    // A write that fails only in the background: the form comes back with why,
    // even when cancelled meanwhile, and the file keeps every byte.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    // A truncated JSON document, so the background write fails and the file must stay byte for
    // byte as written here.
    const std::string broken = R"({"mcpServers": {"g": )";
    test::writeFile(home.file(".claude.json"), broken);
    d.start(find("g"));
    d.command = "bun";
    ASSERT_TRUE(d.saveTo(registry, find("g"), [&] { ++settled; }));
    d.cancel();
    ASSERT_TRUE(test::runMainLoopUntil([&] { return settled == 2; }));
    // After the failed write the form is open again with the registry's error and the user's typed
    // "bun", even though cancel ran while the write was pending. The registry entry keeps "deno".
    EXPECT_TRUE(d.isEditing("g"));
    ASSERT_TRUE(d.error());
    EXPECT_EQ(d.error(), registry.lastError());
    EXPECT_EQ(d.command, "bun");
    EXPECT_EQ(find("g").command, "deno");
    EXPECT_EQ(test::readFile(home.file(".claude.json")), broken);
}

// If the draft is destroyed before its write ends, the write still reaches the file but the
// draft's callback is never run.
TEST(MCPEditDraftTest, AWriteEndingAfterTheDraftIsGoneTouchesNothing) {
    test::TempHome home;
    test::installFakeClaude(home);
    test::writeFile(home.file(".claude.json"), R"({"mcpServers": {"g": {"command": "node"}}})");
    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    bool settled = false;
    {
        MCPEditDraft d;
        d.start(registry.servers().at(0));
        d.command = "deno";
        ASSERT_TRUE(d.saveTo(registry, registry.servers().at(0), [&] { settled = true; }));
    }
    ASSERT_TRUE(test::settle(registry));
    EXPECT_FALSE(settled);
    EXPECT_EQ(test::readJson(home.file(".claude.json"))["mcpServers"]["g"]["command"], "deno");
}

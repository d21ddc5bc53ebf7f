/*
 * Checks MCPPasteForm, which parses pasted JSON server definitions and adds the new ones to the
 * registry. setInput reparses and signals only when the text changes. result holds either parsed
 * servers or a message, and the button label counts the parsed servers. addParsedServers returns
 * at once with the names it accepted. Through a callback it later gives the outcome, once every
 * write has ended, listing the added names and each skipped one with a reason. The fixture gives
 * each test a home with one global server, a needs-auth cache entry and a fake claude that prints
 * the project's list.txt.
 */
#include "core/mcp/views/MCPPasteForm.h"
#include "../MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerRegistry.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vantorel;

// Counting signals: the placeholder is 1, the three servers 2, the bare object 3 and the blank
// text 4; setting the same blank text again emits nothing. A bare server object without a name
// gives a result holding the kWrapInName message, while blank text gives no result.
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

// One press of the add button through to the outcome once every write is over.
static MCPPasteForm::AddOutcome addAndWait(const MCPPasteForm& form, MCPServerRegistry& registry) {
    // The press's immediate return is ignored and the callback's final outcome is returned. If
    // none arrives within 30 s the test fails and gets a default AddOutcome.
    std::optional<MCPPasteForm::AddOutcome> written;
    form.addParsedServers(registry, [&](const auto& outcome) { written = outcome; });
    if (!test::runMainLoopUntil([&] { return written.has_value(); }, 30))
        ADD_FAILURE() << "the press had no outcome within 30 s";
    return written.value_or(MCPPasteForm::AddOutcome{});
}

// "old" is a global server in the file and "cloudy" exists only in the needs-auth cache; both show
// as existing names. An empty list.txt makes the fake tool report nothing.
class MCPPasteFormAddTest : public testing::Test {
  protected:
    test::TempHome home;
    void SetUp() override {
        test::installFakeClaude(home);
        test::writeFile(home.file("project/list.txt"), "");
        test::writeFile(home.file(".claude.json"), R"({"mcpServers": {"old": {"command": "o"}}})");
        test::writeFile(home.file(".claude/mcp-needs-auth-cache.json"), R"({"cloudy": {}})");
    }
    // The list loaded and its first discovery run over. A load's own run
    // does not mark the registry refreshing: a refresh queued behind it
    // ends after it, so no run begun before the test writes list.txt is
    // still reading it.
    static void load(MCPServerRegistry& registry, const std::string& project) {
        registry.setProjectDirectory(project);
        registry.loadFromClaudeConfig();
        ASSERT_TRUE(test::settle(registry));
        registry.refreshAllStatuses();
        ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    }
};

// Existing names are skipped even with different definitions, and "my tool!" is stored as "my
// tool". The first press's return lists what it accepted. A second press while those writes are
// pending adds nothing and skips "my tool!" as already being added.
TEST_F(MCPPasteFormAddTest, AddsOnlyNewServersWithWhatWasPasted) {
    MCPServerRegistry registry;
    load(registry, home.file("project"));

    MCPPasteForm form;
    form.setInput(R"({"mcpServers": {
        "old": {"command": "changed"},
        "cloudy": {"command": "c"},
        "web": {"url": "https://w", "headers": {"Authorization": "Bearer t"}},
        "my tool!": {"command": "t", "args": ["-v"], "env": {"KEY": "v"}}}})");
    const auto existing = form.existingNames(registry.servers());
    EXPECT_EQ(MCPPasteForm::existingLine(existing), "Already exists: old, cloudy");
    EXPECT_EQ(form.addButtonLabel(), "Add 4 servers");

    using Outcome = MCPPasteForm::AddOutcome;
    const Outcome pressed = form.addParsedServers(registry);
    EXPECT_EQ(pressed.added, (std::vector<std::string>{"web", "my tool"}));
    const Outcome again = addAndWait(form, registry);
    EXPECT_TRUE(again.added.empty()) << "a second press while adding adds nothing";
    EXPECT_EQ(again.skipped.back(), (Outcome::Skipped{"my tool!", "already being added"}));
    ASSERT_TRUE(test::settle(registry));
    // Skips marked true, such as "already exists", count as saved. So the first press leaves
    // nothing unsaved, while "again", whose last skip lacks that mark, does.
    const Outcome first = pressed;
    EXPECT_EQ(first,
              (Outcome{{"web", "my tool"},
                       {{"old", "already exists", true}, {"cloudy", "already exists", true}}}));
    EXPECT_FALSE(first.leftSomethingUnsaved()) << "every pasted server is listed now";
    EXPECT_TRUE(again.leftSomethingUnsaved()) << "its writes were another press's";
    EXPECT_EQ(MCPPasteForm::addedLine(first), "2 servers added! Restart Claude Code to connect.");
    EXPECT_EQ(MCPPasteForm::skippedLine(first),
              "Skipped old (already exists); cloudy (already exists)");
    EXPECT_EQ(MCPPasteForm::notAddedLine(first), MCPPasteForm::skippedLine(first));
    // old keeps its file command and cloudy is not written. web is stored with type "http" and its
    // headers, and "my tool" with its args and env.
    const auto file = test::readJson(home.file(".claude.json"))["mcpServers"];
    EXPECT_EQ(file["old"]["command"], "o");
    EXPECT_FALSE(file.contains("cloudy"));
    EXPECT_EQ(file["web"]["type"], "http");
    EXPECT_EQ(file["web"]["headers"]["Authorization"], "Bearer t");
    const auto& tool = file["my tool"];
    EXPECT_EQ(tool["args"], nlohmann::json::array({"-v"}));
    EXPECT_EQ(tool["env"]["KEY"], "v");

    // By this press all four names exist, and "my tool!" is reported under the name it was stored
    // as.
    const Outcome second = addAndWait(form, registry);
    EXPECT_TRUE(second.added.empty()) << "a second press adds nothing new";
    EXPECT_EQ(second.skipped.size(), 4u);
    EXPECT_EQ(second.skipped[3],
              (Outcome::Skipped{"my tool!", "already exists as \"my tool\"", true}));
    EXPECT_FALSE(second.leftSomethingUnsaved());
    EXPECT_EQ(MCPPasteForm::addedLine(second), "Nothing added");
    // rfind with position 0 returning 0 tests that the line starts with the given prefix.
    EXPECT_EQ(MCPPasteForm::notAddedLine(second).rfind(
                  "Nothing added. Skipped old (already exists); ", 0),
              0u)
        << "the page and the drawer both say nothing was added";
}

// "late" enters the file after the load, so the registry does not know it and the immediate return
// accepts it. The background write then finds it in the file, skips it with a reason mentioning
// claude.json and leaves the file's "l". "!!!" is skipped because it has no usable name.
TEST_F(MCPPasteFormAddTest, SaysWhyEachSkippedServerWasNotAdded) {
    MCPServerRegistry registry;
    load(registry, home.file("project"));
    // Defined in the file after the list was loaded: the registry refuses it.
    test::writeFile(home.file(".claude.json"),
                    R"({"mcpServers": {"old": {"command": "o"}, "late": {"command": "l"}}})");

    MCPPasteForm form;
    form.setInput(R"({"!!!": {"command": "x"}, "late": {"command": "mine"},
                      "ok": {"command": "k"}})");
    std::optional<MCPPasteForm::AddOutcome> written;
    const auto accepted =
        form.addParsedServers(registry, [&](const auto& outcome) { written = outcome; });
    EXPECT_EQ(accepted.added, (std::vector<std::string>{"late", "ok"}))
        << "the file's own \"late\" shows only when its write is tried";
    ASSERT_TRUE(test::runMainLoopUntil([&] { return written.has_value(); }));
    const auto& outcome = *written;
    EXPECT_EQ(outcome.added, std::vector<std::string>{"ok"});
    ASSERT_EQ(outcome.skipped.size(), 2u);
    EXPECT_EQ(outcome.skipped[0], (MCPPasteForm::AddOutcome::Skipped{"!!!", "no usable name"}));
    EXPECT_EQ(outcome.skipped[1].name, "late");
    EXPECT_NE(outcome.skipped[1].reason.find("already in claude.json"), std::string::npos)
        << outcome.skipped[1].reason;
    EXPECT_EQ(test::readJson(home.file(".claude.json"))["mcpServers"]["late"]["command"], "l");
    EXPECT_EQ(MCPPasteForm::addedLine(outcome), "Server added! Restart Claude Code to connect.");
    EXPECT_TRUE(outcome.leftSomethingUnsaved())
        << "neither \"!!!\" nor the pasted \"late\" is saved";
}

// After list.txt reports "local", both added servers show connecting at once and then resolve
// without Test All. local becomes connected from the tool's list, and web fails when probed at its
// own URL.
TEST_F(MCPPasteFormAddTest, AddedServersAreCheckedAtOnce) {
    MCPServerRegistry registry;
    load(registry, home.file("project"));
    // The tool reports the new local server once it is in the file.
    test::writeFile(home.file("project/list.txt"), "local: node s.js - \u2714 Connected\n");

    MCPPasteForm form;
    form.setInput(R"({"local": {"command": "node", "args": ["s.js"]},
                      "web": {"url": "http://127.0.0.1:1/mcp"}})");
    ASSERT_EQ(addAndWait(form, registry).added.size(), 2u);
    const auto status = [&](const std::string& id) {
        for (const auto& e : registry.servers())
            if (e.id == id)
                return e.status;
        return MCPStatus::idle();
    };
    EXPECT_EQ(status("local"), MCPStatus::connecting());
    EXPECT_EQ(status("web"), MCPStatus::connecting());
    ASSERT_TRUE(test::runMainLoopUntil([&] {
        return status("local").kind != MCPStatus::Kind::connecting &&
               status("web").kind != MCPStatus::Kind::connecting;
    }));
    EXPECT_EQ(status("local"), MCPStatus::connected()) << "without waiting for Test All";
    EXPECT_EQ(status("web").kind, MCPStatus::Kind::failed) << "probed at its own address";
}

// A local server missing from the tool's list leaves connecting for unknown once the refresh ends,
// instead of spinning on.
TEST_F(MCPPasteFormAddTest, ALocalServerTheToolDoesNotReportWaitsAgain) {
    MCPServerRegistry registry;
    load(registry, home.file("project"));

    MCPPasteForm form;
    form.setInput(R"({"quiet": {"command": "node"}})");
    ASSERT_EQ(addAndWait(form, registry).added.size(), 1u);
    const auto status = [&] {
        for (const auto& e : registry.servers())
            if (e.id == "quiet")
                return e.status;
        return MCPStatus::idle();
    };
    EXPECT_EQ(status(), MCPStatus::connecting());
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    EXPECT_EQ(status(), MCPStatus::unknown()) << "no spinner for ever";
}

/*
 * Tests MCPServerSnapshot, a list of shared entry pointers, and the shared Args and Env values
 * inside entries, which copy by reference and compare by content. The helpers map each id to its
 * pointer so a test can tell which entries a newer snapshot replaced and which it still shares.
 * The first two tests build snapshots directly; the fixture drives a registry through each kind of
 * change in turn and checks that only the entries involved were replaced, that an older snapshot
 * stays intact, and that notifications go out only for real changes.
 */
#include "core/mcp/MCPServerSnapshot.h"
#include "MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

// The id and name are the same and the command is derived from the name, so two calls with equal
// arguments give equal entries.
MCPServerEntry server(const std::string& name, std::vector<std::string> args = {}) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.command = "run-" + name;
    e.args = std::move(args);
    return e;
}

// Each server's shared entry by name, as a view keeps them.
std::map<std::string, MCPServerPtr> pointers(const MCPServerSnapshot& servers) {
    std::map<std::string, MCPServerPtr> out;
    for (const auto& e : servers.pointers())
        out[e->id] = e;
    return out;
}

// The names whose entry is no longer the one `before` held.
std::vector<std::string> replaced(const std::map<std::string, MCPServerPtr>& before,
                                  const MCPServerSnapshot& now) {
    std::vector<std::string> out;
    for (const auto& [id, entry] : pointers(now)) {
        const auto it = before.find(id);
        // An id that is new or whose pointer changed counts as replaced; ids that were removed are
        // not reported.
        if (it == before.end() || it->second != entry)
            out.push_back(id);
    }
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(MCPServerSnapshotTest, SharedValuesCopyNoTextAndCompareByIdentityFirst) {
    // A one-megabyte argument, so that sharing rather than copying is easy to detect.
    MCPServerEntry::Args big = std::vector<std::string>{std::string(1 << 20, 'a')};
    const MCPServerEntry::Args copy = big;
    EXPECT_TRUE(copy.sharesWith(big));
    EXPECT_EQ(&copy.get(), &big.get()) << "a copy holds the same text";

    // Equal text made apart is equal, though not shared; a change is a new value.
    const MCPServerEntry::Args apart = std::vector<std::string>{std::string(1 << 20, 'a')};
    // Equality compares content, so values built separately compare equal without sharing storage.
    EXPECT_EQ(apart, big);
    EXPECT_FALSE(apart.sharesWith(big));
    // Assigning gives big a new value and leaves copy holding the old text.
    big = {"other"};
    EXPECT_EQ(copy.get().front().size(), size_t{1} << 20) << "changing one leaves its copies";
    EXPECT_NE(copy, big);

    // Empty values need no text of their own, however they were made.
    EXPECT_TRUE(MCPServerEntry::Env().sharesWith(
        MCPServerEntry::Env(std::map<std::string, std::string>{})));
    EXPECT_EQ(MCPServerEntry::Env({{"K", "v"}}), (std::map<std::string, std::string>{{"K", "v"}}));
}

TEST(MCPServerSnapshotTest, ANewSnapshotKeepsEveryEqualEntryOfTheOldOne) {
    const MCPServerSnapshot before(std::vector<MCPServerEntry>{
        server("a", {"x"}), server("b", {std::string(4096, 'b')}), server("c")});
    const auto held = pointers(before);

    // Made afresh (a file read again): equal entries become the shown ones.
    MCPServerSnapshot::Pointers fresh;
    for (auto e : {server("a", {"x"}), server("b", {std::string(4096, 'b')}), server("c", {"new"}),
                   server("d")})
        fresh.push_back(MCPServerSnapshot::share(std::move(e)));
    // Entries of fresh that equal one in before are replaced by before's pointer: a and b stay
    // shared, while the changed c and the new d are new.
    const MCPServerSnapshot after = before.sharingWith(fresh);
    EXPECT_EQ(replaced(held, after), (Names{"c", "d"}));
    EXPECT_FALSE(after.isSameAs(before));
    // Sharing with its own pointers gives back a snapshot identical to the original.
    EXPECT_TRUE(
        before.sharingWith(MCPServerSnapshot::Pointers(before.pointers())).isSameAs(before));

    // A change makes a new entry for the one server only, and the old
    // snapshot, which a view may still hold, stays as it was.
    auto list = before.pointers();
    // change copies b, applies the edit and swaps the copy into list only, reporting true.
    EXPECT_TRUE(MCPServerSnapshot::change(
        list, "b", [](MCPServerEntry& e) { e.status = MCPStatus::connected(); }));
    // An edit that leaves the entry equal reports false and keeps the old pointer.
    EXPECT_FALSE(MCPServerSnapshot::change(list, "a", [](MCPServerEntry&) {}))
        << "a change that changes nothing keeps the entry";
    // An id not in the list reports false and applies nothing.
    EXPECT_FALSE(
        MCPServerSnapshot::change(list, "nope", [](MCPServerEntry& e) { e.command = "x"; }));
    const MCPServerSnapshot changed(list);
    EXPECT_EQ(replaced(held, changed), (Names{"b"}));
    // The copy made for b still shares its args storage with the old entry.
    EXPECT_TRUE(changed.find("b")->args.sharesWith(before.find("b")->args))
        << "the changed entry still shares its arguments";
    // The old snapshot still shows b as before the change.
    EXPECT_EQ(before.find("b")->status, MCPStatus::unknown());
    EXPECT_FALSE(changed == before);
    EXPECT_EQ(changed.find("b")->status, MCPStatus::connected());
}

class MCPServerSnapshotRegistryTest : public testing::Test {
  protected:
    test::TempHome home;
    std::string file = home.file(".claude.json");
    MCPServerRegistry registry;
    ConnectionHolder connections;
    int published = 0;

    void SetUp() override {
        test::installFakeClaude(home);
        writeServers(R"("alpha": {"command": "a", "args": ["1"]})");
        connections += registry.signalServersChanged().connect([this] { ++published; });
        registry.loadFromClaudeConfig();
        ASSERT_TRUE(test::settle(registry));
        // alpha, big and gamma, with no project folder set.
        ASSERT_EQ(registry.servers().size(), 3u);
    }

    // alpha's definition comes from the caller; big's 64 KiB argument makes any copy of it show up
    // in the sharesWith checks.
    void writeServers(const std::string& alpha) {
        test::writeFile(file, R"({"numStartups": 3, "mcpServers": {)" + alpha + R"(,
            "big": {"command": "node", "args": ["--data", ")" +
                                  std::string(64 * 1024, 'd') + R"("], "env": {"BLOB": "e"}},
            "gamma": {"command": "g"}}})");
    }
};

// Each way the list changes replaces the entries it is about and no other,
// so views redraw only those and no server's arguments are copied.
TEST_F(MCPServerSnapshotRegistryTest, EachChangeReplacesOnlyTheEntriesItIsAbout) {
    struct Case {
        const char* change;
        std::function<void()> act;
        Names replaced;
    };
    // The cases run in order against the same registry, each starting from the state the last one
    // left: gamma connected, alpha edited to a2, then rewritten to a3 from outside, then gamma
    // switched off.
    const std::vector<Case> cases = {
        {"a load that reads the same files", [&] { registry.loadFromClaudeConfig(); }, {}},
        {"a status from the session",
         [&] {
             registry.updateServerStatus("gamma", MCPStatus::connected(), std::nullopt,
                                         std::nullopt);
         },
         {"gamma"}},
        {"the same status again",
         [&] {
             registry.updateServerStatus("gamma", MCPStatus::connected(), std::nullopt,
                                         std::nullopt);
         },
         {}},
        {"an edit",
         [&] {
             ASSERT_TRUE(test::settle(registry, registry.updateServer("alpha", "a2",
                                                                      std::vector<std::string>{"1"},
                                                                      {}, std::nullopt)));
         },
         {"alpha"}},
        {"another program changing one server",
         [&] {
             writeServers(R"("alpha": {"command": "a3", "args": ["1"]})");
             registry.rereadFiles();
         },
         {"alpha"}},
        {"a file read again unchanged", [&] { registry.rereadFiles(); }, {}},
        {"switching a server off",
         [&] { ASSERT_TRUE(test::settle(registry, registry.toggleServer("gamma"))); },
         {"gamma"}},
    };
    for (const auto& c : cases) {
        // Held the way a view would hold it while the change happens.
        const MCPServerSnapshot before = registry.servers();
        const auto held = pointers(before);
        const int publishedBefore = published;
        c.act();
        ASSERT_TRUE(test::settle(registry)) << c.change;
        EXPECT_EQ(replaced(held, registry.servers()), c.replaced) << c.change;
        // Exactly one notification when something was replaced, and none otherwise.
        EXPECT_EQ(published - publishedBefore, c.replaced.empty() ? 0 : 1) << c.change;
        // What a view held is still what it was.
        EXPECT_EQ(pointers(before), held) << c.change;
        EXPECT_TRUE(registry.servers().find("big")->args.sharesWith(before.find("big")->args))
            << c.change << ": the big server's arguments are never copied";
    }
    EXPECT_EQ(registry.servers().find("alpha")->command, "a3");
    // Switching gamma off leaves it idle, not with the connected status it had before.
    EXPECT_EQ(registry.servers().find("gamma")->status, MCPStatus::idle());
}

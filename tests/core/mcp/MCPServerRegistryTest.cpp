/*
 * Tests MCPServerRegistry as it loads the global .claude.json, the project's .mcp.json and the
 * needs-auth cache, merges what a fake claude reports from list.txt, matches session status
 * reports to entries, and cleans up server names. SetUp writes every file, malformed values
 * included, before each test creates its own registry. Loading and discovery both finish
 * asynchronously, so each test waits through settle or runMainLoopUntil before reading servers().
 * The helpers look entries up by display name and keep list order, which lets ordering be checked
 * directly.
 */
#include "core/mcp/MCPServerRegistry.h"
#include "MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerNames.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace vantorel;

namespace {

// Display names in list order, so a test can compare against the exact sequence.
std::vector<std::string> names(const MCPServerRegistry& r) {
    std::vector<std::string> out;
    for (const auto& e : r.servers())
        out.push_back(e.name);
    return out;
}

// Throws when the name is absent, so a missing server fails its test with that name instead of
// reading a bad reference.
const MCPServerEntry& entry(const MCPServerRegistry& r, const std::string& name) {
    for (const auto& e : r.servers())
        if (e.name == name)
            return e;
    throw std::runtime_error("no entry " + name);
}

} // namespace

class MCPServerRegistryTest : public testing::Test {
  protected:
    test::TempHome home;
    std::string project = home.file("project");

    void SetUp() override {
        test::installFakeClaude(home);
        // alpha has a non-string argument and env value, Zeta a numeric command, notAnObject a
        // bare string, and both is defined in both files; the first test pins down how each of
        // these is read.
        test::writeFile(home.file(".claude.json"), R"({"numStartups": 3, "mcpServers": {
            "alpha": {"command": "a", "args": ["x", 1], "env": {"K": 2}},
            "Zeta": {"command": 5, "type": "sse", "url": "https://z"},
            "Korrimal-tools": {"command": "k"},
            "both": {"command": "global-cmd"},
            "notAnObject": "x"}})");
        test::writeFile(project + "/.mcp.json", R"({"mcpServers": {
            "both": {"command": "project-cmd"}, "proj": {"command": "p", "args": ["1"]}}})");
        // An empty list.txt makes discovery report nothing unless a test writes its own list.
        test::writeFile(project + "/list.txt", "");
        // alpha is in the cache as well as the global file, while cloudy is only in the cache.
        test::writeFile(home.file(".claude/mcp-needs-auth-cache.json"),
                        R"({"alpha": {}, "cloudy": {"x": 1}})");
    }
};

TEST_F(MCPServerRegistryTest, LoadsTheThreeFilesOnceEachInOrder) {
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));

    // notAnObject is not listed and both appears once. The order follows the registry's sort,
    // which puts Korrimal-tools first and Zeta before alpha.
    EXPECT_EQ(names(registry), (std::vector<std::string>{"Korrimal-tools", "Zeta", "alpha", "both",
                                                         "cloudy", "proj"}));
    const auto& both = entry(registry, "both");
    // When both files define a name, the global definition wins.
    EXPECT_EQ(both.source, ConfigSource::claudeJson);
    EXPECT_EQ(both.command, "global-cmd");
    const auto& alpha = entry(registry, "alpha");
    // A single non-string item discards the whole args array, and likewise the env map, instead of
    // keeping the string items.
    EXPECT_TRUE(alpha.args.empty());
    EXPECT_TRUE(alpha.envVars.empty());
    // A defined server named in the cache keeps the unknown status; it is not marked as needing
    // auth.
    EXPECT_EQ(alpha.status, MCPStatus::unknown());
    const auto& zeta = entry(registry, "Zeta");
    EXPECT_EQ(zeta.command, "");
    EXPECT_EQ(zeta.transport, "sse");
    EXPECT_EQ(zeta.url, "https://z");
    EXPECT_TRUE(entry(registry, "Korrimal-tools").isFirstParty);
    const auto& cloudy = entry(registry, "cloudy");
    // A server known only from the cache is listed as claudeAI, needing auth, over a remote
    // transport.
    EXPECT_EQ(cloudy.source, ConfigSource::claudeAI);
    EXPECT_EQ(cloudy.status, MCPStatus::needsAuth());
    EXPECT_EQ(cloudy.transport, "remote");
    EXPECT_EQ(entry(registry, "proj").source, ConfigSource::projectJson);

    // With no project folder, the next load drops proj and keeps everything from the other two
    // files.
    registry.setProjectDirectory(std::nullopt);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    EXPECT_EQ(names(registry),
              (std::vector<std::string>{"Korrimal-tools", "Zeta", "alpha", "both", "cloudy"}));
}

TEST_F(MCPServerRegistryTest, StatusReportsMatchLooselyAndKeepWhatTheyDoNotCarry) {
    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // The global file now holds only github, and the load below replaces the list to match.
    test::writeFile(home.file(".claude.json"), R"({"mcpServers": {"github": {"command": "g"}}})");
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));

    // Neither "git" nor "GitHub" is github's exact name, yet both reports land on it. The second
    // report carries no version or time, so the 1.2 and 40ms from the first remain.
    registry.updateServerStatus("git", MCPStatus::connected(), "1.2", "40ms");
    registry.updateServerStatus("GitHub", MCPStatus::failed("boom"), std::nullopt, std::nullopt);
    const auto& github = entry(registry, "github");
    EXPECT_EQ(github.status, MCPStatus::failed("boom"));
    EXPECT_EQ(github.serverVersion, "1.2");
    EXPECT_EQ(github.connectionTime, "40ms");

    // "!!!" cleans to an empty name, and a report for a name no entry has creates a discovered
    // entry under it.
    registry.updateServerStatus("!!!", MCPStatus::connecting(), std::nullopt, std::nullopt);
    EXPECT_EQ(entry(registry, "").source, ConfigSource::discovered);
    const std::string longName(80, 'n');
    // The 80-character name is cut to 64, and an entry created by a report has the remote
    // transport.
    registry.updateServerStatus(longName, MCPStatus::connected(), std::nullopt, std::nullopt);
    EXPECT_EQ(entry(registry, std::string(64, 'n')).transport, "remote");
}

TEST_F(MCPServerRegistryTest, NamesAndLabels) {
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"my-server!", "my-server"},
                 {"!!!", ""},
                 {"a b_c.d", "a b_c.d"},
                 {"日本語-é", "日本語-é"},
                 {"x/y\\z", "xyz"}};
    // Punctuation and slashes are dropped, while spaces, underscore, dot, hyphen and non-ASCII
    // letters stay.
    for (const auto& n : names)
        EXPECT_EQ(MCPServerRegistry::sanitizeServerName(n.in), n.out) << n.in;
    // Sixty-five user-perceived characters, each two code points long.
    std::string accented;
    // Each character is an "e" followed by a combining mark, three bytes in all. Cutting 65 of
    // them to 64 keeps 192 bytes, which shows the limit counts whole characters and never splits a
    // pair.
    for (int i = 0; i < 65; ++i)
        accented += "e\xCC\x81";
    EXPECT_EQ(MCPServerRegistry::sanitizeServerName(accented).size(), 64u * 3);

    EXPECT_EQ(MCPStatus::failed("why").label(), "failed");
    // An unknown status is labelled "waiting", not "unknown".
    EXPECT_EQ(MCPStatus::unknown().label(), "waiting");
    EXPECT_EQ(MCPStatus::needsAuth().label(), "needs auth");
    EXPECT_TRUE(MCPStatus::connected().isConnected());
    EXPECT_FALSE(MCPStatus::connecting().isConnected());
    EXPECT_EQ(configSourceLabel(ConfigSource::projectJson), "project");
    EXPECT_EQ(configSourceLabel(ConfigSource::discovered), "cloud");
    EXPECT_TRUE(configSourceIsCloud(ConfigSource::claudeAI));
}

TEST_F(MCPServerRegistryTest, EqualAssignmentsDoNotNotify) {
    MCPServerRegistry registry;
    int dirChanges = 0, listChanges = 0;
    ConnectionHolder connections;
    connections += registry.signalProjectDirectoryChanged().connect([&] { ++dirChanges; });
    connections += registry.signalServersChanged().connect([&] { ++listChanges; });
    registry.setProjectDirectory(project);
    // Setting the same folder a second time sends no second notification.
    registry.setProjectDirectory(project);
    EXPECT_EQ(dirChanges, 1);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // A second load of unchanged files does not notify.
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    EXPECT_EQ(listChanges, 1);
    registry.updateServerStatus("alpha", MCPStatus::connected(), std::nullopt, std::nullopt);
    // Repeating an identical status report does not notify.
    registry.updateServerStatus("alpha", MCPStatus::connected(), std::nullopt, std::nullopt);
    EXPECT_EQ(listChanges, 2);
}

TEST_F(MCPServerRegistryTest, DiscoveryMergesTheToolsView) {
    // Each line is name, command or address, then " - " and the status. The trailing "(HTTP)" is
    // not part of the address, and local's second line overrides its first.
    test::writeFile(project + "/list.txt",
                    "alpha: https://alpha.example/mcp (HTTP) - Connected\n"
                    "Zeta: https://other - Failed to connect\n"
                    "claude.ai Drive: https://drive.example - Needs authentication\n"
                    "local: node server.js --port 1 - Connected\n"
                    "local: node server.js --port 1 - Failed again\n");
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    registry.refreshAllStatuses();
    // Refreshing is already true right after the call, because the run finishes later on the main
    // loop.
    EXPECT_TRUE(registry.isRefreshing());
    registry.refreshAllStatuses(); // ignored while one runs
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));

    EXPECT_EQ(entry(registry, "alpha").url, "https://alpha.example/mcp");
    EXPECT_EQ(entry(registry, "Zeta").status, MCPStatus::failed("Failed to connect"));
    // The tool reported a different address for Zeta, but the one from the file is kept.
    EXPECT_EQ(entry(registry, "Zeta").url, "https://z") << "a known address is kept";
    EXPECT_EQ(entry(registry, "claude.ai Drive").source, ConfigSource::claudeAI);
    const auto& local = entry(registry, "local");
    EXPECT_EQ(local.source, ConfigSource::discovered);
    // A server only the tool reports takes its command from the report, and its status from the
    // later of its two lines.
    EXPECT_EQ(local.command, "node server.js --port 1");
    EXPECT_EQ(local.status, MCPStatus::failed("Failed again"));
    // Discovered entries do not displace Korrimal-tools from the front.
    EXPECT_EQ(names(registry).front(), "Korrimal-tools");
}

TEST_F(MCPServerRegistryTest, ResultsOfAnOlderLoadAreDropped) {
    const std::string other = home.file("other");
    test::writeFile(project + "/list.txt", "stale: cmd - Connected\n");
    test::writeFile(other + "/list.txt", "fresh: cmd - Connected\n");
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    registry.setProjectDirectory(other);
    // The second load waits for the first run to finish instead of starting another, and the
    // refresh below is merged into that waiting run.
    registry.loadFromClaudeConfig(); // queued behind the first run
    registry.refreshAllStatuses();   // joins the queued run
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    auto n = names(registry);
    EXPECT_NE(std::find(n.begin(), n.end(), "fresh"), n.end());
    // Output from the run begun for the old folder is dropped, so only the new folder's servers
    // are listed.
    EXPECT_EQ(std::find(n.begin(), n.end(), "stale"), n.end());
}

TEST_F(MCPServerRegistryTest, AHangingToolIsStopped) {
    // A tool that never returns.
    test::installFakeClaude(home, "#!/bin/sh\nexec sleep 30\n");
    test::LogCapture log;
    MCPServerRegistry registry;
    // With nothing added per server, the limit is exactly one second.
    registry.setDiscoveryTimeLimit(std::chrono::seconds(1), std::chrono::seconds(0));
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    const auto before = registry.servers();
    registry.refreshAllStatuses();
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }, 20));
    // A stopped run leaves the list unchanged and logs the limit it exceeded.
    EXPECT_EQ(registry.servers(), before);
    bool logged = false;
    for (const auto& m : log.messages())
        logged |= m.find("did not finish within 1 s") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The tool checks the servers one after another: with many of them on a
// busy machine it took longer than a fixed limit, was stopped, and every
// server it had not reported stayed waiting through each later Test All.
TEST_F(MCPServerRegistryTest, TheToolIsGivenTimeForEachServerItChecks) {
    // This run takes two seconds, longer than the one-second base alone.
    test::installFakeClaude(home, "#!/bin/sh\nsleep 2\ncat ./list.txt 2>/dev/null\n");
    test::writeFile(project + "/list.txt", "alpha: a x 1 - \u2714 Connected\n");
    MCPServerRegistry registry;
    // The second argument adds time for each server the tool checks, so the two-second run fits
    // and its report is used.
    registry.setDiscoveryTimeLimit(std::chrono::seconds(1), std::chrono::seconds(1));
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // The load starts its own discovery; that one has to finish before the refresh below can begin
    // its run.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }, 20));
    registry.refreshAllStatuses();
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }, 20));
    EXPECT_EQ(entry(registry, "alpha").status, MCPStatus::connected());
}

// The tool starts every server it checks: on a busy machine those are the
// window's competitors, so they run at a lower priority than the window.
TEST_F(MCPServerRegistryTest, TheToolRunsBelowTheWindowsPriority) {
    // Field 19 of /proc/<pid>/stat is the process's nice value. The file lands in the project
    // folder because the tool runs from there.
    test::installFakeClaude(home, "#!/bin/sh\ncut -d' ' -f19 /proc/$$/stat > niceness.txt\n"
                                  "cat ./list.txt 2>/dev/null\n");
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    ASSERT_TRUE(test::runMainLoopUntil(
        [&] { return !test::readFile(project + "/niceness.txt").empty(); }, 20));
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }, 20));
    const int own = getpriority(PRIO_PROCESS, 0);
    // The tool runs at nice 10 at least, or at our own nice value if that is already higher.
    EXPECT_EQ(std::stoi(test::readFile(project + "/niceness.txt")), std::max(own, 10));
}

// `claude mcp add` while we run: the next discovery reported the server,
// which our list did not have, and it showed as a cloud server without Edit
// or Remove until a restart.
TEST_F(MCPServerRegistryTest, AServerTheToolAddedMeanwhileKeepsItsScope) {
    MCPServerRegistry registry;
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));

    auto doc = test::readJson(home.file(".claude.json"));
    // Written straight into the global file, as the CLI would do: a user server, plus a local one
    // under projects keyed by this folder.
    doc["mcpServers"]["cliadded"] = {{"type", "stdio"}, {"command", "echo"}, {"args", {"hi"}}};
    doc["projects"][project]["mcpServers"]["cli-local"] = {{"command", "node"}};
    test::writeFile(home.file(".claude.json"), doc.dump(2));
    // The tool reports both new servers, a plugin server that no file holds, and a claude.ai
    // server.
    test::writeFile(project + "/list.txt", "cliadded: echo hi - \u2714 Connected\n"
                                           "cli-local: node - \u2717 Failed to connect\n"
                                           "plugin:x:y: run-x - \u2714 Connected\n"
                                           "claude.ai Drive: https://drive.example - Connected\n");
    registry.refreshAllStatuses();
    // Both conditions together, so that the entries read from the files written above are in place
    // before anything is checked.
    ASSERT_TRUE(test::runMainLoopUntil(
        [&] { return !registry.isRefreshing() && !registry.hasPendingFileWork(); }));

    const auto& added = entry(registry, "cliadded");
    EXPECT_EQ(added.source, ConfigSource::claudeJson);
    EXPECT_EQ(added.command, "echo");
    EXPECT_EQ(added.args, std::vector<std::string>{"hi"});
    EXPECT_EQ(added.status, MCPStatus::connected()) << "what the tool found stays";
    const auto& local = entry(registry, "cli-local");
    // The server under projects is listed as local to this folder, not as global.
    EXPECT_EQ(local.source, ConfigSource::claudeJsonLocal);
    EXPECT_EQ(local.localFolder, project);
    EXPECT_EQ(local.status.kind, MCPStatus::Kind::failed);
    EXPECT_EQ(entry(registry, "plugin:x:y").source, ConfigSource::discovered)
        << "in none of the files: as the tool reports it";
    EXPECT_EQ(entry(registry, "claude.ai Drive").source, ConfigSource::claudeAI);
    auto n = names(registry);
    // After the merge, the list is still in orderBefore's order.
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end(), [&](const auto& a, const auto& b) {
        return MCPServerNames::orderBefore(entry(registry, a), entry(registry, b));
    }));

    // Now ours to edit and remove.
    ASSERT_TRUE(test::settle(registry,
                             registry.updateServer("cliadded", "echo", {"bye"}, {}, std::nullopt)));
    EXPECT_EQ(test::readJson(home.file(".claude.json"))["mcpServers"]["cliadded"]["args"],
              nlohmann::json::array({"bye"}));
    EXPECT_EQ(test::removeAndWait(registry, "cliadded").kind, MCPRemoveResult::Kind::success);
}

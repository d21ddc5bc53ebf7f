// The server list following Claude Code's files while other programs write
// them: what they add or change shows without a load or a discovery, and
// what we learnt of the servers meanwhile stays.
#include "MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/editor/TimerScheduler.h"
#include "core/mcp/FileReadThrottle.h"
#include "core/mcp/MCPServerRegistry.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char* kCountingClaude = "#!/bin/sh\necho run >> \"$HOME/claude-runs\"\n"
                              "cat ./list.txt 2>/dev/null\n";

// As Claude Code writes its files: a temporary file beside, renamed over.
void writeAsClaudeCodeDoes(const std::string& path, const json& doc) {
    const std::string tmp = path + ".tmp." + std::to_string(getpid()) + ".5e1f";
    test::writeFile(tmp, doc.dump(2));
    // A fatal assertion inside this void helper only returns from the helper, so a failed rename
    // does not stop the calling test by itself.
    ASSERT_EQ(std::rename(tmp.c_str(), path.c_str()), 0);
}

} // namespace

// Each test gets a fresh temporary home and a registry that SetUp has already loaded and whose
// first discovery has finished, so every count and status below starts from that one state.
class MCPServerFollowTest : public testing::Test {
  protected:
    test::TempHome home;
    // The project folder lives under the temporary home; SetUp writes its .mcp.json and the
    // list.txt that the fake tool prints.
    std::string project = home.file("project");
    // Held by pointer so that SetUp can create it only after the fake tool and all three files are
    // in place.
    std::unique_ptr<MCPServerRegistry> registry;

    void SetUp() override {
        // Installed before the registry exists, so the first discovery is run number one; later
        // checks of discoveryRuns() == 1 prove that nothing after SetUp launched the tool again.
        test::installFakeClaude(home, kCountingClaude);
        writeGlobal({{"alpha", {{"command", "a"}}}, {"gamma", {{"command", "g"}}}});
        test::writeFile(project + "/.mcp.json", R"({"mcpServers": {"proj": {"command": "p"}}})");
        // The tool reports alpha, which the global file also defines, and "claude.ai Gmail", which
        // no file defines, so that server exists in the list only through discovery.
        test::writeFile(project + "/list.txt",
                        "alpha: a - \u2714 Connected\n"
                        "claude.ai Gmail: https://gmail.example/mcp - \u2714 Connected\n");
        // The needs-auth cache names "cloudy"; the second test empties it and expects that entry
        // to disappear.
        test::writeFile(home.file(".claude/mcp-needs-auth-cache.json"), R"({"cloudy": {}})");
        registry = std::make_unique<MCPServerRegistry>();
        registry->setProjectDirectory(project);
        registry->loadFromClaudeConfig();
        // Waiting for the discovered server and for pending file work keeps the tests from racing
        // the load's own discovery and reads.
        ASSERT_TRUE(test::runMainLoopUntil([&] {
            return find("claude.ai Gmail") && !registry->hasPendingFileWork();
        })) << "the first discovery never came";
    }

    void writeGlobal(const json& servers) {
        // The whole document is replaced on each call, so every call must carry all the servers
        // meant to remain, along with the unrelated numStartups key.
        writeAsClaudeCodeDoes(home.file(".claude.json"),
                              {{"numStartups", 3}, {"mcpServers", servers}});
    }
    // The fake tool appends one "run" line per launch, so the number of newlines is the number of
    // launches.
    int discoveryRuns() const {
        const std::string runs = test::readFile(home.file("claude-runs"));
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    // Matches on id rather than display name and returns nullptr when no entry has that id, so
    // callers can test presence directly.
    const MCPServerEntry* find(const std::string& id) const {
        for (const auto& e : registry->servers())
            if (e.id == id)
                return &e;
        return nullptr;
    }
    bool waitListed(const std::string& id) {
        // Fails instead of hanging when the id never shows; 20 is the limit handed to
        // runMainLoopUntil.
        return test::runMainLoopUntil([&] { return find(id) != nullptr; }, 20);
    }
};

TEST_F(MCPServerFollowTest, ShowsTheGlobalFileRenamedOverAndTheProjectFileWrittenInPlace) {
    // The status is set before following starts, so the reread caused by the write below has to
    // carry it over for proj.
    registry->updateServerStatus("proj", MCPStatus::connected(), "1.0", "12ms");
    // Files are watched only from this call on; the load in SetUp did not follow them.
    registry->followFiles(TimerScheduler::mainLoop());

    writeGlobal({{"alpha", {{"command", "a"}}},
                 {"gamma", {{"command", "g"}}},
                 {"beta", {{"type", "stdio"}, {"command", "b"}, {"args", {"1"}}}}});
    ASSERT_TRUE(waitListed("beta"));
    EXPECT_EQ(find("beta")->source, ConfigSource::claudeJson);
    EXPECT_EQ(find("beta")->args, std::vector<std::string>{"1"});
    // alpha's status came from the tool's report and the session gave proj its status; a reread of
    // the files must keep both.
    EXPECT_EQ(find("alpha")->status, MCPStatus::connected()) << "the tool's status went";
    EXPECT_EQ(find("proj")->status, MCPStatus::connected()) << "the session's status went";
    EXPECT_EQ(find("proj")->connectionTime, "12ms");
    ASSERT_NE(find("claude.ai Gmail"), nullptr) << "a server only the tool knows went";
    EXPECT_EQ(find("claude.ai Gmail")->status, MCPStatus::connected());

    // Written in place: a server changed, another added.
    test::writeFile(project + "/.mcp.json", R"({"mcpServers": {
        "proj": {"command": "p2"}, "proj2": {"command": "q"}}})");
    ASSERT_TRUE(waitListed("proj2"));
    EXPECT_EQ(find("proj")->command, "p2");
    // The definition changed from "p" to "p2", so the status and version learnt about the old one
    // are dropped rather than carried over.
    EXPECT_EQ(find("proj")->status, MCPStatus::unknown())
        << "a status about the old definition passed to the new one";
    EXPECT_EQ(find("proj")->serverVersion, std::nullopt);
    // Both changes were shown from the files alone; the single run is still the one from SetUp.
    EXPECT_EQ(discoveryRuns(), 1) << "a change of the files ran the tool";

    // The project file followed is that of the folder now shown.
    const std::string other = home.file("other");
    test::writeFile(other + "/.mcp.json", R"({"mcpServers": {"o1": {"command": "o"}}})");
    // Changing the folder and loading moves the followed project file to the new folder.
    registry->setProjectDirectory(other);
    registry->loadFromClaudeConfig();
    ASSERT_TRUE(waitListed("o1"));
    test::writeFile(other + "/.mcp.json",
                    R"({"mcpServers": {"o1": {"command": "o"}, "o2": {"command": "o"}}})");
    // An in-place write to the new folder's file shows, so the watch now follows that folder.
    EXPECT_TRUE(waitListed("o2"));
    // The old folder's server is gone, since its file is no longer part of the list.
    EXPECT_EQ(find("proj"), nullptr);
}

TEST_F(MCPServerFollowTest, AReadKeepsWhatNoFileHoldsAndDropsWhatTheFilesNoLongerHold) {
    // An id that no file defines: only this session report knows it.
    registry->updateServerStatus("session-only", MCPStatus::connected(), "2.0", std::nullopt);
    // gamma is switched off before the global file stops defining it.
    ASSERT_TRUE(test::settle(*registry, registry->toggleServer("gamma")));
    // gamma goes from the global file and delta arrives.
    writeGlobal({{"alpha", {{"command", "a"}}}, {"delta", {{"command", "d"}}}});
    test::writeFile(home.file(".claude/mcp-needs-auth-cache.json"), "{}");

    // A direct reread with no followFiles, so this test covers reading on its own, separate from
    // the watch.
    registry->rereadFiles();
    ASSERT_TRUE(test::settle(*registry));
    EXPECT_EQ(find("alpha")->status, MCPStatus::connected());
    ASSERT_NE(find("delta"), nullptr);
    EXPECT_EQ(find("delta")->status, MCPStatus::unknown());
    // A server that was switched off stays listed though the global file no longer defines it.
    ASSERT_NE(find("gamma"), nullptr) << "a switched-off server went";
    EXPECT_FALSE(find("gamma")->isActive);
    EXPECT_EQ(find("cloudy"), nullptr) << "the cache no longer holds it";
    ASSERT_NE(find("claude.ai Gmail"), nullptr);
    ASSERT_NE(find("session-only"), nullptr);
    EXPECT_EQ(find("session-only")->serverVersion, "2.0");
    EXPECT_EQ(discoveryRuns(), 1);

    // Half-written by hand: the list stands, and says why.
    const auto before = registry->servers();
    // Truncated JSON, written in place as a hand edit would leave it.
    test::writeFile(home.file(".claude.json"), R"({"mcpServers": {"alpha": )");
    registry->rereadFiles();
    ASSERT_TRUE(test::settle(*registry));
    // A file that fails to parse leaves the list exactly as it was, and the reason is reported
    // through lastError().
    EXPECT_EQ(registry->servers(), before);
    EXPECT_NE(registry->lastError().find("Cannot read MCP servers"), std::string::npos);
    writeGlobal({{"alpha", {{"command", "a"}}}, {"delta", {{"command", "d"}}}});
    registry->rereadFiles();
    ASSERT_TRUE(test::settle(*registry));
    // Once the file parses again the error clears, and because it defines the same servers the
    // list still equals the copy.
    EXPECT_EQ(registry->lastError(), "");
    EXPECT_EQ(registry->servers(), before);
}

// Our own writes come back through the watch like anyone's: the list they
// read back is the list the edit made, so it does not change again.
TEST_F(MCPServerFollowTest, OurOwnWritesReadBackWithoutChangingTheListAgain) {
    // The watch is on, so each of the edits below also comes back as a file change.
    registry->followFiles(TimerScheduler::mainLoop());
    int changes = 0;
    ConnectionHolder connections;
    connections += registry->signalServersChanged().connect([&] { ++changes; });
    ASSERT_TRUE(test::settle(
        *registry, registry->addServer("Korrimal-ours", "/bin/echo", {"hi"}, {}, std::nullopt)));
    ASSERT_TRUE(test::settle(*registry, registry->updateServer("Korrimal-ours", "/bin/echo",
                                                               {"bye"}, {}, std::nullopt)));
    ASSERT_TRUE(test::settle(*registry, registry->toggleServer("alpha")));
    // One notification per edit; had reading a written file back changed the list again, the count
    // would be higher.
    EXPECT_EQ(changes, 3);

    // Another program's write after ours: once it shows, ours were read too.
    json doc = test::readJson(home.file(".claude.json"));
    doc["mcpServers"]["marker"] = {{"command", "m"}};
    writeAsClaudeCodeDoes(home.file(".claude.json"), doc);
    ASSERT_TRUE(waitListed("marker"));
    // Settling after the marker is listed lets any read still pending finish before counting.
    ASSERT_TRUE(test::settle(*registry));
    // Only the marker adds a notification; the reads of our three writes added none.
    EXPECT_EQ(changes, 4) << "reading our own writes back changed the list";
    EXPECT_GE(registry->rereadCount(), 1u);
    // The values from our edits survive the reads, here updateServer's "bye" argument and the
    // alpha toggle.
    EXPECT_EQ(find("Korrimal-ours")->args, std::vector<std::string>{"bye"});
    EXPECT_FALSE(find("alpha")->isActive);
}

// Claude Code's own `mcp add`, thirty times in a row beside us.
TEST_F(MCPServerFollowTest, ServersTheRealCliAddsShowSoonAfterTheLastAddAndReadsStayThrottled) {
    // Skipped unless an executable claude exists where peerBinary looks.
    if (access(test::peerBinary("claude").c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    constexpr int kAdds = 30;
    registry->followFiles(TimerScheduler::mainLoop());
    // Reads are counted from here on, so those made in SetUp do not enter the throttle bound.
    const uint64_t readsBefore = registry->rereadCount();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> done = false;
    std::chrono::steady_clock::time_point lastAdd;
    std::string failures;
    // The CLI adds run on a second thread while this one runs the main loop that handles the file
    // events; failures and lastAdd are read only after join, and done is atomic because the loop
    // polls it.
    std::thread adder([&] {
        for (int i = 0; i < kAdds; ++i) {
            const std::string out = test::runClaudeCli(
                {"mcp", "add", "-s", "user", "cli-" + std::to_string(i), "--", "/bin/true"});
            if (out.find("Added") == std::string::npos)
                failures += out;
        }
        // Stamped after the last add returns, so lag measures only how long it takes to show that
        // final write.
        lastAdd = std::chrono::steady_clock::now();
        done = true;
    });
    const auto allListed = [&] {
        for (int i = 0; i < kAdds; ++i)
            if (!find("cli-" + std::to_string(i)))
                return false;
        return true;
    };
    // Generous for a machine with every core busy; the figure is printed.
    test::runMainLoopUntil([&] { return done && allListed(); }, 300);
    // Taken before join, so the thread's exit is not counted in the lag.
    const auto shown = std::chrono::steady_clock::now();
    adder.join();
    ASSERT_EQ(failures, "");
    ASSERT_TRUE(allListed());
    const auto lag = std::chrono::duration_cast<std::chrono::milliseconds>(shown - lastAdd);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(shown - start);
    const uint64_t reads = registry->rereadCount() - readsBefore;
    std::printf("%d adds in %lld ms: %llu reads; all shown %lld ms after the last add\n", kAdds,
                static_cast<long long>(elapsed.count()), static_cast<unsigned long long>(reads),
                static_cast<long long>(lag.count()));
    EXPECT_LT(lag, 5s);
    // Reads may not exceed one per throttle interval over the whole run plus one; for instance
    // 3000 ms elapsed with a 500 ms interval allows at most 7.
    EXPECT_LE(reads, static_cast<uint64_t>(elapsed / FileReadThrottle::kInterval) + 1);
    // The CLI's writes are shown from the file; none of them launched discovery.
    EXPECT_EQ(discoveryRuns(), 1);

    // The list ends where the file does.
    ASSERT_TRUE(test::settle(*registry));
    // Every server left in the final file, including all thirty cli- entries, is listed with the
    // global file as its source.
    const json servers = test::readJson(home.file(".claude.json"))["mcpServers"];
    for (const auto& [name, conf] : servers.items()) {
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find(name)->source, ConfigSource::claudeJson) << name;
    }
}

/*
 * Tests for MCPServerRegistry's edits to Claude Code's config file: adding, updating, switching
 * off and on, and removing servers. Each test runs in a temporary home where the fixture writes a
 * config, loads the registry and waits for it to settle. Edit calls return at once; test::settle
 * and test::removeAndWait wait for the background file work and report how it ended. The tests
 * check the file's text, mode and backups, the store of switched-off servers, the published list
 * and its signal, and lastError. ClaudeConfigFile::testHooks is shared state that injects
 * behaviour around a write, so TearDown clears it after every test.
 */
#include "MCPTestSupport.h"
#include "core/ConnectionHolder.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "core/mcp/MCPServerRegistry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using json = nlohmann::json;

namespace {

// The servers by name: a reload after a refusal may publish them in
// another order, which is no change.
std::vector<vantorel::MCPServerEntry> byName(const vantorel::MCPServerSnapshot& servers) {
    // The snapshot is copied so it can be sorted; stable_sort keeps entries of equal name in
    // snapshot order, so two lists with the same entries compare equal.
    std::vector<vantorel::MCPServerEntry> list(servers.begin(), servers.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    return list;
}

// Top-level keys of mixed types that no edit may touch, plus one global server of each transport
// type; "api" also carries headers and a timeout that an update passing only a URL must keep.
const char* kClaudeJson = R"({
  "numStartups": 12, "userID": "abc", "projects": {"/p": {"history": [1, 2.5, "x"]}},
  "tipsHistory": {"a": 1}, "oauthAccount": {"email": "e@x"},
  "mcpServers": {
    "api": {"type": "http", "url": "https://api/mcp", "headers": {"Authorization": "Bearer t"},
            "timeout": 30},
    "fs": {"type": "stdio", "command": "npx", "args": ["-y", "fs"], "env": {}},
    "sse": {"type": "sse", "url": "https://sse/events"}
  }
})";

// Takes the document by value, so the caller's copy keeps its servers; used to compare everything
// outside the server map.
json withoutServers(json doc) {
    doc.erase("mcpServers");
    return doc;
}

// Numbers as people and other programs write them, each of which a round
// trip through values writes another way.
const char* const kSpellings[] = {
    "-0", "-0.0", "1E+2", "1e-7", "1.10", "0.1000", "12345678901234567890"};

// Claude Code's file, laid out as Claude Code writes it, with the server
// "odd" holding every spelling as a member, inside an object and inside an
// array: a global server, or the only local one of `folder`.
std::string withOddServer(const std::optional<std::string>& folder,
                          const std::vector<std::string>& args) {
    using ordered = nlohmann::ordered_json;
    // ordered_json keeps insertion order, so the dumped text has a fixed layout that two calls
    // with the same arguments reproduce exactly.
    ordered odd = {{"command", "npx"}, {"args", args}};
    ordered headers = ordered::object();
    ordered extra = ordered::array();
    // Spelling i is written as the placeholder string "@i@" in three places (a member "n<i>", a
    // header and an array element), since the library would rewrite a real number; the
    // placeholders are swapped for raw text after the dump.
    const size_t count = std::size(kSpellings);
    for (size_t i = 0; i < count; ++i) {
        const std::string mark = "@" + std::to_string(i) + "@";
        odd["n" + std::to_string(i)] = mark;
        headers["n" + std::to_string(i)] = mark;
        extra.push_back(mark);
    }
    odd["headers"] = headers;
    odd["extra"] = extra;
    odd["env"] = {{"A", "1"}};
    // A second global server, "fs", sits beside "odd", so an edit to "odd" must leave another
    // server's text intact too.
    ordered doc = {{"numStartups", 3}, {"mcpServers", {{"fs", {{"command", "x"}}}}}};
    // In local form, "odd" is the only server of projects[folder], with an empty history array
    // next to it.
    if (folder)
        doc["projects"][*folder] = {{"mcpServers", {{"odd", odd}}}, {"history", ordered::array()}};
    else
        doc["mcpServers"]["odd"] = odd;
    // Added last, so it follows the servers in the dump and an edit must keep text after them as
    // well.
    doc["userID"] = "u";
    std::string text = doc.dump(2);
    // Each quoted placeholder, quotes included, is replaced by its raw spelling: "@0@" becomes -0
    // and "@2@" becomes 1E+2. The search resumes at the replaced position, which is safe because
    // no spelling contains a placeholder.
    for (size_t i = 0; i < count; ++i) {
        const std::string mark = "\"@" + std::to_string(i) + "@\"";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), kSpellings[i]);
    }
    // The same folder and args always give identical text, so a test can compare the whole file
    // with the text for the args it expects.
    return text;
}

} // namespace

// Members are initialised in declaration order: home must exist before file is derived from it and
// before the registry is built.
class MCPServerEditTest : public testing::Test {
  protected:
    test::TempHome home;
    std::string file = home.file(".claude.json");
    MCPServerRegistry registry;

    void SetUp() override {
        // The fake claude is installed before the registry first loads.
        test::installFakeClaude(home);
        test::writeFile(file, kClaudeJson);
        // Mode 0600 is set so tests can check that writes keep it.
        chmod(file.c_str(), 0600);
        registry.loadFromClaudeConfig();
        // An ASSERT in SetUp stops the test if the initial load does not settle.
        ASSERT_TRUE(test::settle(registry));
    }
    // The hooks outlive the fixture, so they are reset or a test's hook would run in later tests.
    void TearDown() override { ClaudeConfigFile::testHooks() = {}; }
    // Re-reads the file on each call, so it always shows what was last written.
    json servers() { return test::readJson(file)["mcpServers"]; }
};

TEST_F(MCPServerEditTest, EditsTouchOnlyTheirServerAndModelledFields) {
    const json before = test::readJson(file);
    // An empty command with a URL updates a remote server; the expectation below shows the headers
    // and timeout kept.
    ASSERT_TRUE(test::settle(registry, registry.updateServer("api", "", {}, {}, "https://api/v2")));
    ASSERT_TRUE(test::settle(registry, registry.updateServer("sse", "", {}, {}, "https://sse/v2")));
    // The stored key is "new one" (see the check below): the "!" is dropped from the name.
    ASSERT_TRUE(test::settle(
        registry, registry.addServer("new one!", "node", {"s.js"}, {{"K", "v"}}, std::nullopt)));

    const json after = test::readJson(file);
    // Nothing outside mcpServers may change.
    EXPECT_EQ(withoutServers(after), withoutServers(before));
    EXPECT_EQ(after["mcpServers"]["api"], json::parse(R"({"type": "http", "url": "https://api/v2",
                  "headers": {"Authorization": "Bearer t"}, "timeout": 30})"));
    EXPECT_EQ(after["mcpServers"]["sse"]["type"], "sse") << "an SSE server must stay SSE";
    EXPECT_EQ(after["mcpServers"]["fs"], before["mcpServers"]["fs"]);
    EXPECT_EQ(after["mcpServers"]["new one"],
              json::parse(R"({"command": "node", "args": ["s.js"], "env": {"K": "v"}})"));
    // The rewrite keeps the file's 0600 mode.
    EXPECT_EQ(test::modeOf(file), 0600u);

    // Updating "fs" with the values it already has must leave its entry equal, including the empty
    // env object.
    ASSERT_TRUE(
        test::settle(registry, registry.updateServer("fs", "npx", {"-y", "fs"}, {}, std::nullopt)));
    EXPECT_EQ(servers()["fs"], before["mcpServers"]["fs"]) << "an unchanged server keeps its text";
}

TEST_F(MCPServerEditTest, PastedHeadersReachTheFile) {
    // The last argument carries headers, which reach the file under the server's "headers" key.
    ASSERT_TRUE(test::settle(registry, registry.addServer("remote", "", {}, {}, "https://r/mcp",
                                                          {{"Authorization", "Bearer secret"}})));
    EXPECT_EQ(servers()["remote"], json::parse(R"({"type": "http", "url": "https://r/mcp",
                  "headers": {"Authorization": "Bearer secret"}})"));
}

TEST_F(MCPServerEditTest, UnsafeOrMissingFilesAreNeverWritten) {
    const struct {
        const char* label;
        std::optional<std::string> content;
    } cases[] = {
        {"not JSON", std::string("{\"mcpServers\": {")},
        {"not an object", std::string("[1, 2]")},
        {"nested too deeply", "{\"x\": " + std::string(1001, '[') + std::string(1001, ']') + "}"},
        {"servers not an object", std::string(R"({"mcpServers": []})")},
        {"missing", std::nullopt},
    };
    // The file is removed each round and rewritten only when the case has content, so the
    // "missing" case leaves it absent.
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.content)
            test::writeFile(file, *c.content);
        // The list is captured before the edits so the rollback can be checked against it.
        const auto list = registry.servers();
        // Each of the three kinds of edit must fail once settled, whichever way the file is
        // unreadable.
        EXPECT_FALSE(test::settle(registry, registry.addServer("added", "x", {}, {}, std::nullopt)))
            << c.label;
        EXPECT_FALSE(
            test::settle(registry, registry.updateServer("fs", "other", {}, {}, std::nullopt)))
            << c.label;
        EXPECT_FALSE(test::settle(registry, registry.toggleServer("fs"))) << c.label;
        EXPECT_EQ(registry.servers(), list) << c.label << ": the change is rolled back";
        EXPECT_FALSE(registry.lastError().empty()) << c.label;
        // The error must fit on one line.
        EXPECT_EQ(registry.lastError().find('\n'), std::string::npos);
        // A refused file keeps its exact bytes, and a missing one is not created.
        if (c.content)
            EXPECT_EQ(test::readFile(file), *c.content) << c.label;
        else
            EXPECT_FALSE(std::filesystem::exists(file)) << c.label;
    }
    // After the loop the last error comes from the "missing" case and must name the file.
    EXPECT_NE(registry.lastError().find("claude.json"), std::string::npos);
}

// The registry loaded before "late" was written, so the add must re-read the file to find the
// clash.
TEST_F(MCPServerEditTest, AddRefusesANameTheFileGainedMeanwhile) {
    json doc = test::readJson(file);
    doc["mcpServers"]["late"] = {{"command", "claude-added"}};
    test::writeFile(file, doc.dump());
    EXPECT_FALSE(test::settle(registry, registry.addServer("late", "ours", {}, {}, std::nullopt)));
    EXPECT_EQ(servers()["late"]["command"], "claude-added");
    // A name the registry already lists is refused as well.
    EXPECT_FALSE(test::settle(registry, registry.addServer("api", "dup", {}, {}, std::nullopt)));
}

// Twenty pasted servers changed the list twenty times, and every view of
// it redrew each time.
TEST_F(MCPServerEditTest, ServersAddedTogetherAreListedOnceAllAreWritten) {
    // The fixture's three servers; the registry has not yet seen "late".
    const size_t before = registry.servers().size();
    std::vector<size_t> shown;
    ConnectionHolder connections;
    // Records the list size each time the signal fires; ConnectionHolder keeps the connection
    // alive until the end of the test.
    connections += registry.signalServersChanged().connect(
        [&] { shown.push_back(registry.servers().size()); });
    // The file gains "late" from another program while we add: its add is
    // refused, and it comes last, so the others must be listed all the same.
    json doc = test::readJson(file);
    doc["mcpServers"]["late"] = {{"command", "claude-added"}};
    test::writeFile(file, doc.dump());
    std::vector<bool> outcomes;
    // Without settle, addServer only reports that the add was queued; the callback gets the
    // outcome after the write.
    for (const char* name : {"pasted-0", "pasted-1", "pasted-2", "pasted-3", "late"})
        ASSERT_TRUE(
            registry.addServer(name, "c", {}, {}, std::nullopt, {},
                               [&](const Result<void>& r) { outcomes.push_back(bool(r)); }));
    ASSERT_TRUE(test::settle(registry));

    // Callbacks run in the order the adds were queued, and only the add of "late" fails.
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true, true, true, false}));
    for (const char* name : {"pasted-0", "pasted-1", "pasted-2", "pasted-3"}) {
        EXPECT_EQ(servers()[name]["command"], "c") << name;
        EXPECT_TRUE(std::any_of(registry.servers().begin(), registry.servers().end(),
                                [&](const auto& e) { return e.id == name; }))
            << name;
    }
    EXPECT_EQ(servers()["late"]["command"], "claude-added");
    ASSERT_FALSE(shown.empty());
    // With three servers before, any published size from 4 to 6 would show a list holding only
    // some of the new servers; only 7 may follow 3.
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [&](size_t n) {
        return n > before && n < before + 4;
    })) << "no list with only some of the added servers";
}

TEST_F(MCPServerEditTest, ASwitchedOffServerSurvivesARestart) {
    // Switching off takes the entry out of the file and keeps it in the store, which is written
    // with mode 0600.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("api")));
    EXPECT_FALSE(servers().contains("api"));
    EXPECT_EQ(test::modeOf(MCPDeactivatedStore::path()), 0600u);

    // A fresh registry in the same home finds the switched-off server through the store alone.
    MCPServerRegistry restarted;
    restarted.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(restarted));
    auto it = std::find_if(restarted.servers().begin(), restarted.servers().end(),
                           [](const auto& e) { return e.id == "api"; });
    ASSERT_NE(it, restarted.servers().end());
    EXPECT_FALSE(it->isActive);
    // A switched-off server is not checked, so its status stays idle.
    EXPECT_EQ(it->status, MCPStatus::idle());
    EXPECT_EQ(it->url, "https://api/mcp");

    // Switching on from the restarted registry puts back the whole entry, headers and timeout
    // included, and empties the store of it.
    ASSERT_TRUE(test::settle(restarted, restarted.toggleServer("api")));
    EXPECT_EQ(servers()["api"]["headers"]["Authorization"], "Bearer t");
    EXPECT_EQ(servers()["api"]["timeout"], 30);
    EXPECT_FALSE(MCPDeactivatedStore::load().contains("api"));
}

TEST_F(MCPServerEditTest, KeepsTheLinkAndWritesItsTarget) {
    const std::string real = home.file("dotfiles/claude.json");
    test::writeFile(real, kClaudeJson);
    chmod(real.c_str(), 0600);
    std::filesystem::remove(file);
    // The config path becomes a symlink to another file, which is the one the edit must write.
    std::filesystem::create_symlink(real, file);
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    // The link itself is not replaced by a regular file, and the target keeps its mode.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_FALSE(test::readJson(real)["mcpServers"].contains("fs"));
    EXPECT_EQ(test::modeOf(real), 0600u);
}

TEST_F(MCPServerEditTest, RemovalBacksUpAndDeletesExactlyOneKey) {
    // Collects log messages for the check at the end.
    test::LogCapture log;
    const std::string original = test::readFile(file);
    const auto result = test::removeAndWait(registry, "fs");
    ASSERT_EQ(result.kind, MCPRemoveResult::Kind::success) << result.message;

    const json after = test::readJson(file);
    // Expected result: the original document with exactly the "fs" key gone.
    json expected = json::parse(original);
    expected["mcpServers"].erase("fs");
    EXPECT_EQ(after, expected);
    std::string backup;
    // rfind with position 0 is a starts-with test on the backup name prefix.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        if (e.path().filename().string().rfind(".claude.json.backup-", 0) == 0)
            backup = e.path().string();
    ASSERT_FALSE(backup.empty());
    // The backup holds the text from before the removal, with the same 0600 mode.
    EXPECT_EQ(test::readFile(backup), original);
    EXPECT_EQ(test::modeOf(backup), 0600u);
    // Not necessarily the last line: a status check of `claude mcp list`
    // may finish and log in the meantime.
    const auto messages = log.messages();
    // The log line must name the exact backup path that was found.
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Removed MCP server 'fs'. Backup at: " + backup),
              messages.end())
        << testing::PrintToString(messages);
    for (const auto& e : registry.servers())
        EXPECT_NE(e.id, "fs");
}

TEST_F(MCPServerEditTest, RemovalRefusalsChangeNothing) {
    using Kind = MCPRemoveResult::Kind;
    const std::string project = home.file("project");
    // A project file defines "proj", which the remove call must refuse to touch.
    test::writeFile(project + "/.mcp.json", R"({"mcpServers": {"proj": {"command": "p"}}})");
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // A status for a name that no file defines; removing it is then refused as a cloud server.
    registry.updateServerStatus("reported", MCPStatus::connected(), std::nullopt, std::nullopt);
    const auto list = registry.servers();
    const std::string original = test::readFile(file);

    // Three refusals, one of each kind: unknown, cloud and project server.
    EXPECT_EQ(test::removeAndWait(registry, "nope").kind, Kind::notFound);
    EXPECT_EQ(test::removeAndWait(registry, "reported").kind, Kind::cloudServer);
    const auto proj = test::removeAndWait(registry, "proj");
    EXPECT_EQ(proj.kind, Kind::projectServer);
    // A project server's refusal points the user to .mcp.json.
    EXPECT_NE(proj.message.find(".mcp.json"), std::string::npos);
    // Compared by name because a reload after a refusal may reorder the list.
    EXPECT_EQ(byName(registry.servers()), byName(list));
    EXPECT_EQ(test::readFile(file), original);
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(e.path().filename().string().find(".claude.json.backup-"), std::string::npos)
            << "a refused removal makes no backup";

    // Backups are never overwritten: with the names of this second and the
    // next taken, the removal's own backup gets a name of its own.
    const auto now = static_cast<long long>(std::time(nullptr));
    // Backups for this second and the next two already exist, in case the clock ticks during the
    // removal; none of them may be overwritten.
    for (long long t = now; t <= now + 2; ++t)
        test::writeFile(home.file(".claude.json.backup-" + std::to_string(t)), "older");
    const auto removed = test::removeAndWait(registry, "fs");
    ASSERT_EQ(removed.kind, Kind::success) << removed.message;
    // Counts the three older backups and the removal's own, told apart by content.
    int older = 0, ours = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.path())) {
        if (e.path().filename().string().rfind(".claude.json.backup-", 0) != 0)
            continue;
        const std::string text = test::readFile(e.path().string());
        older += text == "older";
        ours += text == original;
    }
    EXPECT_EQ(older, 3);
    EXPECT_EQ(ours, 1);
    // The list expected after "fs" is gone, for the last check.
    auto remaining = byName(list);
    std::erase_if(remaining, [](const auto& e) { return e.id == "fs"; });

    // A file without mcpServers: the removal is aborted with this exact message, and neither the
    // file nor the list changes.
    test::writeFile(file, R"({"numStartups": 1})");
    const auto noServers = test::removeAndWait(registry, "api");
    EXPECT_EQ(noServers.kind, Kind::aborted);
    EXPECT_EQ(noServers.message, "Could not parse claude.json");
    EXPECT_EQ(test::readFile(file), R"({"numStartups": 1})");
    EXPECT_EQ(byName(registry.servers()), remaining);
}

TEST_F(MCPServerEditTest, RestoresOnlyItsOwnWrite) {
    const std::string original = test::readFile(file);
    // Our own write went wrong: the backup goes back in one rename.
    ClaudeConfigFile::testHooks().beforeWrite = [](std::string& text) {
        json doc = json::parse(text);
        doc["mcpServers"].erase("api");
        text = doc.dump();
    };
    const auto ours = test::removeAndWait(registry, "fs");
    EXPECT_EQ(ours.kind, MCPRemoveResult::Kind::aborted);
    EXPECT_EQ(ours.message, "Other servers were affected — restored backup");
    // The backup is renamed back over the file, so the original bytes return and no backup file
    // remains.
    EXPECT_EQ(test::readFile(file), original);
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(e.path().filename().string().find(".claude.json.backup-"), std::string::npos);

    // Claude Code wrote after us: its content stays and so does the backup.
    const std::string theirs = R"({"mcpServers": {"theirs": {}}})";
    // "fs" is still in the file, because the first removal was rolled back.
    ClaudeConfigFile::testHooks().beforeWrite = nullptr;
    // Another program replaces the file right after our write; its content must not be
    // overwritten, and the backup stays for the user.
    ClaudeConfigFile::testHooks().afterWrite = [&] { test::writeFile(file, theirs); };
    const auto other = test::removeAndWait(registry, "fs");
    EXPECT_EQ(other.kind, MCPRemoveResult::Kind::aborted);
    EXPECT_NE(other.message.find("backup kept"), std::string::npos);
    EXPECT_EQ(test::readFile(file), theirs);
}

// Switched off in the app, defined again by Claude Code, then removed here:
// it used to come back as switched off.
TEST_F(MCPServerEditTest, ARemovedServerStaysRemoved) {
    // "fs" goes into the store, then Claude Code defines it again in the file.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    json doc = test::readJson(file);
    doc["mcpServers"]["fs"] = {{"command", "cli-again"}};
    test::writeFile(file, doc.dump(2));
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    const auto fs = std::find_if(registry.servers().begin(), registry.servers().end(),
                                 [](const auto& e) { return e.id == "fs"; });
    ASSERT_NE(fs, registry.servers().end());
    // With both an active and a switched-off copy, the active definition from the file is listed.
    EXPECT_TRUE(fs->isActive) << "the active definition wins";
    EXPECT_EQ(fs->command, "cli-again");

    // The removal also drops the store's copy, so a reload cannot bring "fs" back.
    ASSERT_EQ(test::removeAndWait(registry, "fs").kind, MCPRemoveResult::Kind::success);
    EXPECT_FALSE(MCPDeactivatedStore::load().contains("fs"));
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    for (const auto& e : registry.servers())
        EXPECT_NE(e.id, "fs");

    // A switch-off cut short after our store got the copy: both files hold
    // it, and it stays active without a stale copy to come back from.
    ASSERT_TRUE(MCPDeactivatedStore::put("api", servers()["api"]));
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // The reload lists "api" once, keeps it active and drops the store's copy.
    ASSERT_EQ(std::count_if(registry.servers().begin(), registry.servers().end(),
                            [](const auto& e) { return e.id == "api"; }),
              1);
    EXPECT_TRUE(
        std::find_if(registry.servers().begin(), registry.servers().end(), [](const auto& e) {
            return e.id == "api";
        })->isActive);
    EXPECT_FALSE(MCPDeactivatedStore::load().contains("api"));
}

// A 5 MB file made each edit hold the window for half a second: the file
// work runs on one background writer, edits wait their turn, and the list
// changes when the write is over.
TEST_F(MCPServerEditTest, EditsAreWrittenInTurnAwayFromTheMainThread) {
    // The hook blocks the writer thread until released (at most 20 seconds) and records which
    // thread wrote and how many writes overlapped.
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    int inside = 0, mostInside = 0, writes = 0;
    std::set<std::thread::id> writers;
    ClaudeConfigFile::testHooks().beforeWrite = [&](std::string&) {
        std::unique_lock lock(mutex);
        writers.insert(std::this_thread::get_id());
        mostInside = std::max(mostInside, ++inside);
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        --inside;
        ++writes;
    };
    // Four edits are queued while the first write is held; each returns true at once.
    ASSERT_TRUE(registry.addServer("slow", "x", {}, {}, std::nullopt));
    ASSERT_TRUE(registry.toggleServer("fs"));
    ASSERT_TRUE(registry.updateServer("api", "", {}, {}, "https://api/v3"));
    ASSERT_TRUE(registry.addServer("second", "y", {}, {}, std::nullopt));
    // "slow" is pending, so a second add of it is refused at call time and never reaches the
    // writer.
    EXPECT_FALSE(registry.addServer("slow", "again", {}, {}, std::nullopt))
        << "a name being added is taken";
    // The calls returned while the first write is held.
    EXPECT_TRUE(registry.hasPendingFileWork());
    // The list changes only when the write is over, so "slow" is not listed yet.
    EXPECT_FALSE(std::any_of(registry.servers().begin(), registry.servers().end(),
                             [](const auto& e) { return e.id == "slow"; }));
    {
        // released is set under the mutex before notify, so the waiting predicate cannot miss it.
        std::lock_guard lock(mutex);
        released = true;
    }
    cv.notify_all();
    ASSERT_TRUE(test::settle(registry));

    // Four writes: the refused add wrote nothing.
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(mostInside, 1) << "one writer at a time";
    EXPECT_EQ(writers.size(), 1u);
    EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u) << "never on the main thread";
    const json now = servers();
    EXPECT_EQ(now["slow"]["command"], "x");
    EXPECT_EQ(now["second"]["command"], "y");
    EXPECT_FALSE(now.contains("fs"));
    EXPECT_EQ(now["api"]["url"], "https://api/v3");
    // "fs" is still listed after its switch-off, as a switched-off server.
    for (const char* id : {"slow", "second", "fs", "api"})
        EXPECT_TRUE(std::any_of(registry.servers().begin(), registry.servers().end(),
                                [&](const auto& e) { return e.id == id; }))
            << id;
}

// A repository's .mcp.json nested 100,000 deep crashed every start.
TEST_F(MCPServerEditTest, HostileNestingNeitherCrashesTheLoadNorHidesTheRest) {
    const std::string project = home.file("project");
    // 100,000 nested arrays in a project server must neither crash the load nor hide the global
    // servers.
    test::writeFile(project + "/.mcp.json",
                    "{\"mcpServers\": {\"x\": " + std::string(100'000, '[') +
                        std::string(100'000, ']') + "}}");
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    EXPECT_TRUE(std::any_of(registry.servers().begin(), registry.servers().end(),
                            [](const auto& e) { return e.id == "fs"; }));
    EXPECT_FALSE(std::any_of(registry.servers().begin(), registry.servers().end(),
                             [](const auto& e) { return e.id == "x"; }));
}

// A folder's local server of the same name is another server: the global
// one's switched-off copy stays.
TEST_F(MCPServerEditTest, ASwitchedOffServerIsNotTakenForALocalOneOfItsName) {
    // The global "fs" is switched off before a local "fs" is defined for the project folder.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    const std::string project = home.file("project");
    std::filesystem::create_directories(project);
    json doc = test::readJson(file);
    doc["projects"][project]["mcpServers"]["fs"] = {{"command", "local-fs"}};
    test::writeFile(file, doc.dump(2));
    registry.setProjectDirectory(project);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // The global copy stays in the store even though a server of its name is active locally.
    EXPECT_TRUE(MCPDeactivatedStore::load().contains("fs"));
    const auto fs = std::find_if(registry.servers().begin(), registry.servers().end(),
                                 [](const auto& e) { return e.id == "fs"; });
    ASSERT_NE(fs, registry.servers().end());
    // The listed "fs" is the local one from the project entry.
    EXPECT_EQ(fs->source, ConfigSource::claudeJsonLocal);
    EXPECT_EQ(fs->command, "local-fs");
}

// A refused file once showed as a file without servers: the page and the
// panel said nothing, and every edit then failed.
TEST_F(MCPServerEditTest, ARefusedFileSaysWhyUntilItIsReadableAgain) {
    // Each unreadable file must produce an error with its own reason.
    const struct {
        const char* label;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"mcpServers\": {", "is not valid JSON"},
        {"nested too deeply", "{\"x\": " + std::string(1001, '[') + std::string(1001, ']') + "}",
         "nests deeper than 1000 levels"},
    };
    for (const auto& c : cases) {
        test::writeFile(file, c.content);
        registry.loadFromClaudeConfig();
        ASSERT_TRUE(test::settle(registry)) << c.label;
        // The error gives the reason and names the file.
        EXPECT_NE(registry.lastError().find(c.reason), std::string::npos)
            << c.label << ": " << registry.lastError();
        EXPECT_NE(registry.lastError().find(".claude.json"), std::string::npos) << c.label;
        // While the file is refused, its servers are not listed.
        EXPECT_FALSE(std::any_of(registry.servers().begin(), registry.servers().end(),
                                 [](const auto& e) { return e.id == "fs"; }));
    }
    // Once the file is readable again, the error clears and the servers return.
    test::writeFile(file, kClaudeJson);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    EXPECT_EQ(registry.lastError(), "");
    EXPECT_TRUE(std::any_of(registry.servers().begin(), registry.servers().end(),
                            [](const auto& e) { return e.id == "fs"; }));
}

// One 1e400 anywhere in the file, even in a server, once hid every server
// and refused every edit.
TEST_F(MCPServerEditTest, NumbersBeyondAnyValueTypeLeaveTheServersManageable) {
    json doc = test::readJson(file);
    std::string text = doc.dump(2);
    // Out-of-range and unusual numbers in a top-level key that no edit touches.
    const std::string odd = R"("limits": [1e400, -0, 1E+2, 123456789012345678901234567890])";
    // Inserted at position 1, right after the opening brace, as the first member of the document.
    text.insert(1, "\n  " + odd + ",");
    // The searched text `"sse": {` is 8 characters long, so the timeout becomes the first member
    // of "sse".
    text.insert(text.find("\"sse\": {") + 8, R"("timeout": 1e400, )");
    test::writeFile(file, text);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    // The numbers must not make the file count as unreadable.
    EXPECT_EQ(registry.lastError(), "");
    for (const char* id : {"api", "fs", "sse"})
        EXPECT_TRUE(std::any_of(registry.servers().begin(), registry.servers().end(),
                                [&](const auto& e) { return e.id == id; }))
            << id;

    ASSERT_TRUE(test::settle(registry, registry.addServer("added", "x", {}, {}, std::nullopt)));
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    ASSERT_EQ(test::removeAndWait(registry, "sse").kind, MCPRemoveResult::Kind::success);
    const std::string now = test::readFile(file);
    // The untouched "limits" line keeps its exact text through all three edits.
    EXPECT_NE(now.find(odd), std::string::npos) << now;
    // The 1e400 inside "sse" leaves the file along with its server.
    EXPECT_EQ(now.find("timeout\": 1e400"), std::string::npos) << "went with its server";
    // Re-parses the written file's servers; nullopt reads without a project folder.
    const auto written = ClaudeConfigFile::readServers(std::nullopt);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->global["added"]["command"], "x");
    EXPECT_FALSE(written->global.contains("fs"));
}

// Switching a server back on left it "waiting" until the next discovery,
// minutes later.
TEST_F(MCPServerEditTest, AServerSwitchedBackOnIsCheckedAtOnce) {
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    // Waits for any refresh started by the switch-off, so the idle check below sees its final
    // state.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return !registry.isRefreshing(); }));
    // A missing "fs" reports failed("gone"), so its absence cannot pass for idle or connected.
    const auto status = [&] {
        for (const auto& e : registry.servers())
            if (e.id == "fs")
                return e.status;
        return MCPStatus::failed("gone");
    };
    EXPECT_EQ(status(), MCPStatus::idle()) << "switching off checks nothing";
    // The tool runs in the home folder when no project is open.
    test::writeFile(home.file("list.txt"), "fs: npx -y fs - \u2714 Connected\n");
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("fs")));
    // Right after switching back on, the server is being checked, not left idle.
    EXPECT_EQ(status(), MCPStatus::connecting());
    ASSERT_TRUE(test::runMainLoopUntil(
        [&] { return status().kind != MCPStatus::Kind::connecting && !registry.isRefreshing(); }));
    EXPECT_EQ(status(), MCPStatus::connected());
}

// Editing only a server's arguments wrote -0 back as 0, 1E+2 as 100.0 and
// 1.10 as 1.1; switching it off and on did the same through our store.
TEST_F(MCPServerEditTest, EveryValueTheUserDidNotChangeKeepsItsSpelling) {
    const std::string folder = home.file("project");
    std::filesystem::create_directories(folder);
    // Runs once for a global server and once for the local server of folder.
    for (const auto& scope : {std::optional<std::string>(), std::optional<std::string>(folder)}) {
        SCOPED_TRACE(scope ? "local server" : "global server");
        test::writeFile(file, withOddServer(scope, {"-y", "srv"}));
        // nullopt selects no project, so the global "odd" is the one edited.
        registry.setProjectDirectory(scope);
        registry.loadFromClaudeConfig();
        ASSERT_TRUE(test::settle(registry));
        const std::map<std::string, std::string> env{{"A", "1"}};

        // Only the args change; the whole file must then equal the generated text for the new
        // args, every number spelling included.
        ASSERT_TRUE(test::settle(registry, registry.updateServer("odd", "npx", {"-y", "srv", "--v"},
                                                                 env, std::nullopt)));
        const std::string edited = withOddServer(scope, {"-y", "srv", "--v"});
        EXPECT_EQ(test::readFile(file), edited);

        // Switching off keeps the server's text in the store: each spelling must appear there as
        // "n<i>": <spelling>, for example "n0": -0,.
        ASSERT_TRUE(test::settle(registry, registry.toggleServer("odd")));
        const auto stored = MCPDeactivatedStore::find("odd", scope);
        ASSERT_TRUE(stored);
        for (size_t i = 0; i < std::size(kSpellings); ++i)
            EXPECT_NE(stored->spelling.text.find("\"n" + std::to_string(i) +
                                                 "\": " + kSpellings[i] + ","),
                      std::string::npos)
                << kSpellings[i] << " in " << stored->spelling.text;
        // Switching back on writes the stored text back, so the file equals the edited version
        // again.
        ASSERT_TRUE(test::settle(registry, registry.toggleServer("odd")));
        EXPECT_EQ(test::readFile(file), edited) << "switched back on as it was";

        // Edited while off, then switched on: the file holds the new args and the store no longer
        // has the server.
        ASSERT_TRUE(test::settle(registry, registry.toggleServer("odd")));
        ASSERT_TRUE(
            test::settle(registry, registry.updateServer("odd", "npx", {"-y"}, env, std::nullopt)));
        ASSERT_TRUE(test::settle(registry, registry.toggleServer("odd")));
        EXPECT_EQ(test::readFile(file), withOddServer(scope, {"-y"})) << "edited while off";
        EXPECT_FALSE(MCPDeactivatedStore::find("odd", scope));
    }
}

// Earlier versions wrote the store through the library: keys sorted,
// numbers as it writes them. Such a store still switches servers back on.
TEST_F(MCPServerEditTest, AStoreOfEarlierVersionsStillSwitchesServersBackOn) {
    const std::string folder = home.file("project");
    std::filesystem::create_directories(folder);
    // An old-style store: keys sorted, numbers as the library writes them, with one global and one
    // local server.
    const json store = {{"servers", {{"old", {{"command", "o"}, {"timeout", 100.0}}}}},
                        {"localServers", {{folder, {{"loc", {{"command", "l"}}}}}}}};
    test::writeFile(MCPDeactivatedStore::path(), store.dump(2) + "\n");
    registry.setProjectDirectory(folder);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));

    // Both servers are switched back on from the old store.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("old")));
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("loc")));
    // The timeout keeps the store's spelling, 100.0.
    EXPECT_NE(test::readFile(file).find("\"timeout\": 100.0"), std::string::npos);
    EXPECT_EQ(test::readJson(file)["projects"][folder]["mcpServers"]["loc"],
              json::parse(R"({"command": "l"})"));
    // Both servers have left the store, which keeps its two empty maps.
    EXPECT_EQ(test::readJson(MCPDeactivatedStore::path()),
              json::parse(R"({"localServers": {}, "servers": {}})"));
}

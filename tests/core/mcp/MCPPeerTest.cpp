// Against the real Claude Code CLI and a real MCP server over HTTP, plus a
// writer killed in the middle of its work.
#include "MCPTestSupport.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "core/mcp/MCPServerRegistry.h"
#include "platform/SupportPaths.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using json = nlohmann::json;

namespace {

// Folder of the installed peer executables. A test skips when the one it needs is missing or not
// executable.
const std::string kPeers = test::peersDir() + "/node_modules/.bin/";

bool peerInstalled(const std::string& name) {
    return access((kPeers + name).c_str(), X_OK) == 0;
}

// Runs the real CLI in a folder of the sealed home; output and error text together.
std::string claudeIn(const std::string& cwd, const std::vector<std::string>& args) {
    return test::runClaudeCli(args, cwd);
}

// Runs the CLI in the home directory that SupportPaths reports, for commands that need no project
// folder.
std::string claude(const std::vector<std::string>& args) {
    return claudeIn(SupportPaths::homeDirectory(), args);
}

// Binding port 0 on loopback lets the kernel pick a free port, which is read back before the
// socket is closed. Nothing holds the port after that, so it is only likely to stay free until the
// server binds it.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// True when a TCP connection to the loopback port succeeds. It is used to poll until the spawned
// server listens.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Linear search by id over the registry's current list. Returns nullptr when no entry has that id.
const MCPServerEntry* entry(const MCPServerRegistry& r, const std::string& id) {
    for (const auto& e : r.servers())
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace

// Round trip with the CLI. Servers the CLI writes must be read by the registry, and servers the
// registry adds or toggles must be read by the CLI. Every other key in the file must come back
// equal, including an unsigned 64-bit maximum, a non-ASCII path and nested empty arrays.
TEST(MCPPeerTest, ClaudeCodeAndWeReadEachOthersServers) {
    if (!peerInstalled("claude"))
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::TempHome home;
    claude({"mcp", "add-json", "--scope", "user", "theirs",
            R"({"type":"stdio","command":"/bin/true","args":["a","b"],"env":{"K":"v"}})"});
    claude({"mcp", "add-json", "--scope", "user", "web",
            R"({"type":"http","url":"http://127.0.0.1:1/mcp","headers":{"X-Key":"k1"}})"});
    // Besides Claude Code's own keys, some of every JSON kind.
    json doc = test::readJson(home.file(".claude.json"));
    ASSERT_TRUE(doc.contains("mcpServers")) << doc.dump();
    doc["projects"] = {{"/work/é", {{"history", {1, -2, 3.25, "x", nullptr, true}}}}};
    doc["bigCounter"] = 18446744073709551615ULL;
    doc["nested"] = {{"a", {{"b", {{"c", json::array()}}}}}};
    test::writeFile(home.file(".claude.json"), doc.dump(2));
    // The file is read back after writing, so before holds it as parsed. That is the baseline each
    // key is compared against.
    const json before = test::readJson(home.file(".claude.json"));

    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    const auto* theirs = entry(registry, "theirs");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->command, "/bin/true");
    EXPECT_EQ(theirs->args, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(theirs->envVars, (std::map<std::string, std::string>{{"K", "v"}}));
    ASSERT_NE(entry(registry, "web"), nullptr);
    EXPECT_EQ(entry(registry, "web")->url, "http://127.0.0.1:1/mcp");
    EXPECT_EQ(entry(registry, "web")->transport, "http");

    ASSERT_TRUE(test::settle(
        registry, registry.addServer("ours", "/bin/echo", {"hi"}, {{"TOKEN", "t"}}, std::nullopt)));
    // Toggling web twice switches it off and back on. Afterwards its entry must equal the one the
    // CLI wrote, headers included.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("web")));
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("web")));

    const json after = test::readJson(home.file(".claude.json"));
    for (const auto& [key, value] : before.items()) {
        if (key != "mcpServers") {
            EXPECT_EQ(after[key], value) << key;
        }
    }
    EXPECT_EQ(after["mcpServers"]["theirs"], before["mcpServers"]["theirs"]);
    EXPECT_EQ(after["mcpServers"]["web"], before["mcpServers"]["web"]);

    const std::string got = claude({"mcp", "get", "ours"});
    EXPECT_NE(got.find("/bin/echo"), std::string::npos) << got;
    EXPECT_NE(got.find("TOKEN"), std::string::npos) << got;
    EXPECT_NE(claude({"mcp", "get", "web"}).find("X-Key"), std::string::npos);
    const std::string list = claude({"mcp", "list"});
    // The list line for ours must show the command and its args joined by blanks, followed by the
    // separator the list parser looks for.
    EXPECT_NE(list.find("ours: /bin/echo hi - "), std::string::npos) << list;
}

TEST(MCPPeerTest, ARealServerOverHttpIsConnected) {
    if (!peerInstalled("claude") || !peerInstalled("mcp-server-everything"))
        GTEST_SKIP() << "the test peers are not installed (run scripts/peers.sh)";
    test::TempHome home;
    const int port = freePort();
    // Starts the server in its streamable HTTP mode on the chosen port. Stop kills and reaps it on
    // every way out of the test, including a failed ASSERT.
    const GPid pid = test::spawnQuietly({kPeers + "mcp-server-everything", "streamableHttp"},
                                        {{"PORT", std::to_string(port)}});
    ASSERT_NE(pid, 0);
    struct Stop {
        GPid pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    // Polls up to 300 times at 50 ms, so the server has about 15 seconds to start accepting
    // connections.
    for (int i = 0; i < 300 && !accepts(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(accepts(port)) << "the MCP server did not start";

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/mcp";
    // closed points at a second free port that nothing listens on, so its test must end failed
    // with a reason.
    test::writeFile(home.file(".claude.json"),
                    json{{"mcpServers",
                          {{"everything", {{"type", "http"}, {"url", url}}},
                           {"closed",
                            {{"type", "http"},
                             {"url", "http://127.0.0.1:" + std::to_string(freePort()) + "/mcp"}}}}}}
                        .dump());
    // The CLI is linked into the temp home's .local/bin, because the connected status awaited
    // below comes from the CLI's list output.
    std::filesystem::create_directories(home.file(".local/bin"));
    std::filesystem::create_symlink(kPeers + "claude", home.file(".local/bin/claude"));

    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    EXPECT_TRUE(test::runMainLoopUntil(
        [&] { return entry(registry, "everything")->status == MCPStatus::connected(); }, 120))
        << "claude mcp list did not report the server connected";

    // Both tests are started before any waiting. The wait ends only when neither entry is still
    // connecting.
    registry.testConnection("everything");
    registry.testConnection("closed");
    ASSERT_TRUE(test::runMainLoopUntil([&] {
        return entry(registry, "everything")->status.kind != MCPStatus::Kind::connecting &&
               entry(registry, "closed")->status.kind != MCPStatus::Kind::connecting;
    }));
    const auto* everything = entry(registry, "everything");
    EXPECT_EQ(everything->status, MCPStatus::connected());
    // A successful test records a time whose text ends in 's'. The failed one records no time and
    // keeps a non-empty reason.
    ASSERT_TRUE(everything->connectionTime.has_value());
    EXPECT_EQ(everything->connectionTime->back(), 's');
    const auto* closed = entry(registry, "closed");
    EXPECT_EQ(closed->status.kind, MCPStatus::Kind::failed);
    EXPECT_FALSE(closed->status.reason.empty());
    EXPECT_FALSE(closed->connectionTime.has_value());
}

// `claude mcp add -s user` while we run: the next discovery's report of the
// new server once listed it as a cloud server without Edit or Remove.
TEST(MCPPeerTest, AServerTheCliAddsWhileWeRunIsAUserServer) {
    if (!peerInstalled("claude"))
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::TempHome home;
    std::filesystem::create_directories(home.file(".local/bin"));
    std::filesystem::create_symlink(kPeers + "claude", home.file(".local/bin/claude"));
    // first makes sure the registry has loaded a user server before the CLI adds another one while
    // the registry is running.
    claude({"mcp", "add", "-s", "user", "first", "--", "echo", "first"});
    MCPServerRegistry registry;
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    ASSERT_NE(entry(registry, "first"), nullptr);

    claude({"mcp", "add", "-s", "user", "cliadded", "--", "echo", "hi"});
    // The refresh must pick up cliadded as a user-file server (claudeJson) with its command and
    // args, and must keep the status the CLI reported.
    registry.refreshAllStatuses();
    ASSERT_TRUE(test::runMainLoopUntil(
        [&] { return !registry.isRefreshing() && !registry.hasPendingFileWork(); }, 120));
    const auto* added = entry(registry, "cliadded");
    ASSERT_NE(added, nullptr) << "claude mcp list did not report the new server";
    EXPECT_EQ(added->source, ConfigSource::claudeJson);
    EXPECT_EQ(added->command, "echo");
    EXPECT_EQ(added->args, std::vector<std::string>{"hi"});
    EXPECT_NE(added->status.kind, MCPStatus::Kind::unknown) << "what the CLI found stays";
    // Removing the server through the registry must take it out of the file, so the CLI can no
    // longer find its command.
    EXPECT_EQ(test::removeAndWait(registry, "cliadded").kind, MCPRemoveResult::Kind::success);
    EXPECT_EQ(claude({"mcp", "get", "cliadded"}).find("echo hi"), std::string::npos);
}

// Runs only as the child of the test below: starts one write of the file and
// kills itself the given number of microseconds into it.
TEST(MCPFaultInjection, ChildDiesDuringItsWrite) {
    const char* home = std::getenv("VANTOREL_FAULT_CHILD_HOME");
    const char* delay = std::getenv("VANTOREL_FAULT_CHILD_DELAY_US");
    if (!home || !delay)
        GTEST_SKIP() << "runs only as the child of WriterKilledMidWriteLeavesAWholeFile";
    setenv("HOME", home, 1);
    const auto micros = std::chrono::microseconds(std::atoi(delay));
    // The hook starts a detached thread that sends SIGKILL after the delay. The kill therefore
    // lands wherever the write has reached by then, not at a chosen step.
    ClaudeConfigFile::testHooks().beforeWrite = [micros](std::string&) {
        std::thread([micros] {
            std::this_thread::sleep_for(micros);
            kill(getpid(), SIGKILL);
        }).detach();
    };
    (void)ClaudeConfigFile::changeServer("counter", [](const ClaudeConfigFile::CurrentServer&) {
        return Result<std::optional<json>>(std::optional<json>(json{{"command", "c"}, {"n", 0}}));
    });
    std::this_thread::sleep_for(std::chrono::seconds(10)); // the kill comes first
}

TEST(MCPFaultInjection, WriterKilledMidWriteLeavesAWholeFile) {
    test::TempHome home;
    // 20000 projects make the file large, so the delays from 0 to 5000 µs can land at different
    // points of the write.
    json doc = {{"mcpServers", {{"counter", {{"command", "c"}, {"n", -1}}}}}};
    for (int i = 0; i < 20000; ++i)
        doc["projects"]["/p/" + std::to_string(i)] = {{"history", {"entry with some text", i}}};
    const std::string file = home.file(".claude.json");
    // rest is the document without mcpServers. The check below requires it unchanged after each
    // kill.
    const json rest = [&] {
        json r = doc;
        r.erase("mcpServers");
        return r;
    }();

    // Each delay first restores the original file, then runs a fresh child against it.
    for (int delay : {0, 50, 200, 500, 1000, 2000, 5000}) {
        test::writeFile(file, doc.dump(2));
        const GPid pid =
            test::spawnQuietly({std::filesystem::read_symlink("/proc/self/exe").string(),
                                "--gtest_filter=MCPFaultInjection.ChildDiesDuringItsWrite"},
                               {{"VANTOREL_FAULT_CHILD_HOME", home.path()},
                                {"VANTOREL_FAULT_CHILD_DELAY_US", std::to_string(delay)},
                                // The killed child cannot remove the home its
                                // start made: it goes with ours.
                                {"TMPDIR", home.path()}});
        ASSERT_NE(pid, 0);
        waitpid(pid, nullptr, 0);
        // Killed while it held Claude Code's lock, it leaves the lock behind
        // until it goes stale; the next child need not wait for that.
        std::filesystem::remove(ClaudeConfigLock::path());

        // After any kill, the file must parse strictly and hold either the old or the new server
        // body.
        auto parsed = ClaudeConfigFile::parseStrict(test::readFile(file));
        ASSERT_TRUE(parsed.ok()) << delay << " µs into the write: " << parsed.error();
        json r = *parsed;
        // value returns 99 when n is missing, which fails the check because it is neither -1 nor
        // 0.
        const int n = r["mcpServers"]["counter"].value("n", 99);
        EXPECT_TRUE(n == -1 || n == 0) << "neither the old nor the new server";
        r.erase("mcpServers");
        EXPECT_EQ(r, rest) << delay << " µs into the write";
    }
}

// `claude mcp add NAME -- cmd` keeps the server for the folder it ran in.
// It is listed as that folder's own, and edits, switch-off and removal land
// where the CLI looks for it.
TEST(MCPPeerTest, LocalServersOfTheFolderAreEditedWhereClaudeCodeReadsThem) {
    if (!peerInstalled("claude"))
        GTEST_SKIP() << "the Claude Code CLI is not installed (run scripts/peers.sh)";
    test::TempHome home;
    const std::string folder = home.file("work/app");
    std::filesystem::create_directories(folder);
    // Without a scope, the CLI keeps the server in local config for the folder it ran in, and its
    // output must say so.
    const std::string added = claudeIn(
        folder, {"mcp", "add", "local-only", "--", "node", "/opt/my tools/x.js", "two words"});
    ASSERT_NE(added.find("local config"), std::string::npos) << added;
    claude({"mcp", "add-json", "--scope", "user", "everywhere", R"({"command":"/bin/true"})"});
    const json before = test::readJson(home.file(".claude.json"));

    MCPServerRegistry registry;
    // The folder is set before loading, so its local servers are listed with source
    // claudeJsonLocal.
    registry.setProjectDirectory(folder);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    const auto* local = entry(registry, "local-only");
    ASSERT_NE(local, nullptr) << test::readFile(home.file(".claude.json"));
    EXPECT_EQ(local->source, ConfigSource::claudeJsonLocal);
    EXPECT_FALSE(configSourceIsCloud(local->source));
    EXPECT_EQ(local->args, (std::vector<std::string>{"/opt/my tools/x.js", "two words"}));
    ASSERT_NE(entry(registry, "everywhere"), nullptr);
    EXPECT_EQ(entry(registry, "everywhere")->source, ConfigSource::claudeJson);

    // The update changes only the args. The CLI, run in the folder, must still find the server in
    // local config with the new flag.
    ASSERT_TRUE(test::settle(registry, registry.updateServer("local-only", "node",
                                                             {"/opt/my tools/x.js", "--v"}, {},
                                                             std::nullopt)));
    std::string got = claudeIn(folder, {"mcp", "get", "local-only"});
    EXPECT_NE(got.find("Local config"), std::string::npos) << got;
    EXPECT_NE(got.find("--v"), std::string::npos) << got;

    // Drops the local server's entry, so the rest of the file can be compared across edits.
    auto withoutLocal = [&](json doc) {
        doc["projects"][folder]["mcpServers"].erase("local-only");
        return doc;
    };
    const json edited = test::readJson(home.file(".claude.json"));
    EXPECT_EQ(withoutLocal(edited), withoutLocal(before)) << "nothing else changed";

    // Once switched off, the server leaves the folder's local config. A reload still lists it, as
    // inactive and still local.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("local-only")));
    EXPECT_EQ(claudeIn(folder, {"mcp", "get", "local-only"}).find("Local config"),
              std::string::npos);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(test::settle(registry));
    ASSERT_NE(entry(registry, "local-only"), nullptr);
    EXPECT_FALSE(entry(registry, "local-only")->isActive);
    EXPECT_EQ(entry(registry, "local-only")->source, ConfigSource::claudeJsonLocal);

    // Switching it back on must restore the file to JSON equal to edited, so the updated args come
    // back too.
    ASSERT_TRUE(test::settle(registry, registry.toggleServer("local-only")));
    got = claudeIn(folder, {"mcp", "get", "local-only"});
    EXPECT_NE(got.find("--v"), std::string::npos) << got;
    EXPECT_EQ(test::readJson(home.file(".claude.json")), edited) << "switched back on as it was";

    // Removal must leave every other part of the file as it was before the update, and the user
    // server must stay.
    ASSERT_EQ(test::removeAndWait(registry, "local-only").kind, MCPRemoveResult::Kind::success);
    EXPECT_EQ(claudeIn(folder, {"mcp", "get", "local-only"}).find("Local config"),
              std::string::npos);
    EXPECT_EQ(withoutLocal(test::readJson(home.file(".claude.json"))), withoutLocal(before));
    EXPECT_NE(claude({"mcp", "get", "everywhere"}).find("/bin/true"), std::string::npos);
}

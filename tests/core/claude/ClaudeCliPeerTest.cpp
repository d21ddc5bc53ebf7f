// The monitor on what the real Claude Code CLI writes: a scripted local
// Messages API server makes the CLI run tools, an MCP server and a subagent
// while the monitor follows the session tick by tick.
#include "core/claude/ClaudeSessionMonitor.h"

#include "support/Peers.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using vantorel::ClaudeSessionMonitor;
using vantorel::ClaudeSessionState;
using vantorel::test::readFile;
using vantorel::test::TempHome;
using vantorel::test::writeFile;
using Status = ClaudeSessionState::Status;

namespace {

const std::string kPeers = vantorel::test::peersDir() + "/node_modules/.bin";
const std::string kFakeServer = VANTOREL_SOURCE_DIR "/tests/peers/fake_anthropic.py";

// Fixed usage per answer, so the expected sums follow from the transcript.
constexpr int64_t kInput = 50, kCacheCreation = 10, kCacheRead = 1000, kOutput = 7;

const char* kScript = R"({
  "model": "claude-peer-test", "delay_ms": 150,
  "usage": {"input_tokens": 50, "cache_creation_input_tokens": 10,
            "cache_read_input_tokens": 1000, "output_tokens": 7},
  "conversations": [
    {"match": "SUBAGENT-TASK", "turns": [
      [{"tool": "Bash", "input": {"command": "echo sub", "description": "sub echo"}}],
      [{"text": "Subagent finished."}]]},
    {"match": "PROBE-MAIN", "turns": [
      [{"thinking": "Plan."}, {"text": "I will look."},
       {"tool": "Bash", "input": {"command": "echo hello", "description": "say hello"}}],
      [{"tool": "Read", "input": {"file_path": "@PROJECT@/a.txt"}}],
      [{"tool": "mcp__every_thing_v2__echo", "input": {"message": "hi"}}],
      [{"tool": "Agent", "input": {"description": "sub job", "prompt": "SUBAGENT-TASK look",
                                   "subagent_type": "general-purpose"}}],
      [{"text": "All done."}]]}],
  "default": [{"text": "OK."}]
})";

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& cwd) {
    std::vector<char*> a, e;
    for (auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    for (auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(cwd.c_str(), a.data(), e.data(),
                       GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                   G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &pid, &error)) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    return pid;
}

struct Oracle {
    int64_t answers = 0, userRecords = 0, blockRecords = 0;
};

// Counts straight from the transcript, independently of the monitor.
Oracle countTranscript(const std::string& path) {
    Oracle o;
    std::set<std::string> ids;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto r = nlohmann::json::parse(line, nullptr, false);
        if (!r.is_object())
            continue;
        if (r.value("type", "") == "user" && r.contains("message"))
            ++o.userRecords;
        if (r.value("type", "") == "assistant") {
            ++o.blockRecords;
            ids.insert(r["message"].value("id", ""));
        }
    }
    o.answers = static_cast<int64_t>(ids.size());
    return o;
}

} // namespace

TEST(ClaudeCliPeerTest, MonitorFollowsARealSession) {
    if (!std::filesystem::exists(vantorel::test::peerBinary("claude")))
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh needs the npm "
                        "registry)";
    gchar* found = g_find_program_in_path("python3");
    if (!found)
        GTEST_SKIP() << "python3 is needed for the scripted API server";
    const std::string python = found;
    g_free(found);
    const std::string path = "PATH=" + std::string(g_getenv("PATH"));

    TempHome home;
    const std::string project = home.file("work/demo.app");
    writeFile(project + "/a.txt", "hi\n");
    std::string script = kScript;
    script.replace(script.find("@PROJECT@"), 9, project);
    writeFile(home.file("script.json"), script);
    writeFile(home.file(".claude.json"),
              nlohmann::json{{"mcpServers",
                              {{"every-thing.v2",
                                {{"type", "stdio"},
                                 {"command", kPeers + "/mcp-server-everything"},
                                 {"args", {"stdio"}}}},
                               {"broken", {{"type", "stdio"}, {"command", "/nonexistent/x"}}}}}}
                  .dump());

    const std::string portFile = home.file("port");
    pid_t server = spawn({python, kFakeServer, home.file("script.json"), "--port-file", portFile,
                          "--lifetime", "120"},
                         {path, "HOME=" + home.path()}, home.path());
    ASSERT_GT(server, 0);
    // Generous: a loaded two-core machine can take seconds to start Python.
    auto serverReady = [&] {
        std::error_code ec;
        return std::filesystem::file_size(portFile, ec) > 0 && !ec;
    };
    for (int i = 0; i < 2400 && !serverReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(serverReady()) << "the API server did not start";

    ClaudeSessionMonitor::Options options;
    options.manualTicks = true;
    options.post = [](std::function<void()> fn) { fn(); };
    ClaudeSessionMonitor monitor(options);
    const auto tabCreated = std::chrono::system_clock::now();
    std::vector<Status> statuses;
    monitor.signalStateChanged().connect([&] {
        if (statuses.empty() || !(statuses.back() == monitor.state().status))
            statuses.push_back(monitor.state().status);
    });

    pid_t cli = spawn(
        {kPeers + "/claude", "-p", "PROBE-MAIN please", "--dangerously-skip-permissions",
         "--debug"},
        {path, "HOME=" + home.path(), "ANTHROPIC_BASE_URL=http://127.0.0.1:" + readFile(portFile),
         "ANTHROPIC_API_KEY=sk-test", "IS_SANDBOX=1", "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1"},
        project);
    ASSERT_GT(cli, 0);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (::waitpid(cli, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        // Manual ticks do not wait between searches: start once the CLI has
        // begun its transcript, as a tab opened a moment later would.
        if (!monitor.isMonitoring())
            monitor.startMonitoring(project, tabCreated);
        if (!monitor.isMonitoring())
            monitor.stopMonitoring();
        monitor.runPendingWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(cli, SIGKILL);
        ::waitpid(cli, &status, 0);
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "claude failed";
    if (!monitor.isMonitoring())
        monitor.startMonitoring(project, tabCreated);
    monitor.runPendingWork();
    monitor.runPendingWork();

    ASSERT_TRUE(monitor.isMonitoring());
    const ClaudeSessionState& s = monitor.state();
    Oracle o = countTranscript(*monitor.monitoredPath());
    ASSERT_GT(o.blockRecords, o.answers); // the CLI splits answers into block records
    EXPECT_EQ(s.currentModel, "claude-peer-test");
    EXPECT_EQ(s.messageCount, o.userRecords + o.answers);
    EXPECT_EQ(s.inputTokens, kInput * o.answers);
    EXPECT_EQ(s.outputTokens, kOutput * o.answers);
    EXPECT_EQ(s.cacheReadTokens, kCacheRead * o.answers);
    EXPECT_EQ(s.contextTokens, kInput + kCacheCreation + kCacheRead);
    EXPECT_EQ(s.toolCallCount, 4);
    EXPECT_EQ(s.status, Status::done());
    // Prompts, notifications and reminders never showed as a question.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Status::waitingForInput()), 0);

    std::vector<std::pair<std::string, std::string>> activities;
    for (const auto& a : s.recentActivities)
        activities.emplace_back(a.label, a.detail);
    for (const auto& expected :
         std::vector<std::pair<std::string, std::string>>{{"Bash", "echo hello"},
                                                          {"Read", "a.txt"},
                                                          {"mcp__every_thing_v2__echo", ""},
                                                          {"Agent", "sub job"},
                                                          {"Response", "2 tokens"}})
        EXPECT_NE(std::find(activities.begin(), activities.end(), expected), activities.end())
            << expected.first;

    ASSERT_EQ(s.subagents.size(), 1u);
    EXPECT_EQ(s.subagents[0].agentType, "general-purpose");
    EXPECT_EQ(s.subagents[0].prompt, "SUBAGENT-TASK look");
    EXPECT_EQ(s.subagents[0].toolCallCount, 1);
    EXPECT_EQ(s.subagents[0].outputTokens, 2 * kOutput);
    EXPECT_EQ(s.subagents[0].status, Status::done());

    ASSERT_TRUE(monitor.debugLogPath().has_value());
    ASSERT_EQ(s.mcpServers.size(), 2u);
    const auto& ok = s.mcpServers[0].name == "every-thing.v2" ? s.mcpServers[0] : s.mcpServers[1];
    const auto& broken = &ok == &s.mcpServers[0] ? s.mcpServers[1] : s.mcpServers[0];
    EXPECT_EQ(ok.name, "every-thing.v2");
    EXPECT_EQ(ok.statusRaw, "connected");
    EXPECT_EQ(ok.toolCount, 1);
    EXPECT_EQ(ok.version, "mcp-servers/everything");
    EXPECT_TRUE(ok.connectionTime && ok.connectionTime->starts_with("in "));
    EXPECT_EQ(broken.name, "broken");
    EXPECT_TRUE(broken.statusRaw.starts_with("failed:Connection failed")) << broken.statusRaw;
    EXPECT_FALSE(broken.connected);
}

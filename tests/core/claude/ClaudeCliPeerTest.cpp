// The monitor on what the real Claude Code CLI writes: a scripted local
// Messages API server makes the CLI run tools, an MCP server and a subagent
// while the monitor follows the session tick by tick. The scenarios of
// ordinary use: a first prompt long after the tab opened, two sessions one
// after another, a question asked within one poll (the interactive CLI on a
// pseudo-terminal), a background subagent outliving its turn, a deep
// working directory, and what the tab types into the CLI: "/exit" for
// "Save & Exit" and the Claude Code keys.
#include "core/MenuCommands.h"
#include "core/TerminalRegistry.h"
#include "core/claude/ClaudeProcessRecords.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "core/claude/MCPServerTracker.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/shell/ClaudeMonitorWiring.h"
#include "core/tabbar/TabCloseFlow.h"

#include "support/Peers.h"
#include "support/PtyTerminal.h"
#include "support/StatusPrinter.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <thread>

using vantorel::ClaudeSessionMonitor;
using vantorel::ClaudeSessionState;
using vantorel::test::PtyTerminal;
using vantorel::test::readFile;
using vantorel::test::TempHome;
using vantorel::test::writeFile;
using Status = ClaudeSessionState::Status;

namespace {

const std::string kPeers = vantorel::test::peersDir() + "/node_modules/.bin";
const std::string kFakeServer = VANTOREL_SOURCE_DIR "/tests/peers/fake_anthropic.py";
const std::string kDriveTty = VANTOREL_SOURCE_DIR "/tests/peers/drive_tty.py";
using vantorel::ClaudeAttention;

// Fixed usage per answer, so the expected sums follow from the transcript.
constexpr int64_t kInput = 50, kCacheCreation = 10, kCacheRead = 1000, kOutput = 7;

const char* kScript = R"({
  "model": "claude-peer-test", "delay_ms": 150,
  "usage": {"input_tokens": 50, "cache_creation_input_tokens": 10,
            "cache_read_input_tokens": 1000, "output_tokens": 7},
  "conversations": [
    {"match": "SUBAGENT-TASK", "delay_ms": 2500, "turns": [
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

// A scripted API server in a sealed home, and the CLI run against it.
class ClaudeCliPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(vantorel::test::peerBinary("claude")))
            GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh needs the "
                            "npm registry)";
        gchar* found = g_find_program_in_path("python3");
        if (!found)
            GTEST_SKIP() << "python3 is needed for the scripted API server";
        python_ = found;
        g_free(found);
        project_ = home_.file("work/demo.app");
        writeFile(project_ + "/a.txt", "hi\n");
    }
    void TearDown() override {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    void startServer(std::string script) {
        for (auto at = script.find("@PROJECT@"); at != std::string::npos;
             at = script.find("@PROJECT@"))
            script.replace(at, 9, project_);
        writeFile(home_.file("script.json"), script);
        const std::string portFile = home_.file("port");
        server_ = spawn({python_, kFakeServer, home_.file("script.json"), "--port-file", portFile,
                         "--lifetime", "240"},
                        {pathEnv(), "HOME=" + home_.path()}, home_.path());
        ASSERT_GT(server_, 0);
        // Generous: a loaded two-core machine can take seconds to start Python.
        auto serverReady = [&] {
            std::error_code ec;
            return std::filesystem::file_size(portFile, ec) > 0 && !ec;
        };
        for (int i = 0; i < 2400 && !serverReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_TRUE(serverReady()) << "the API server did not start";
        port_ = readFile(portFile);
    }
    // One working MCP server and one whose command does not exist; with
    // `trusted`, the project folder is trusted (`claude mcp list` checks
    // servers only there).
    void writeServerConfig(bool trusted = false) {
        nlohmann::json projects = nlohmann::json::object();
        if (trusted)
            projects[project_] = {{"hasTrustDialogAccepted", true}};
        writeFile(home_.file(".claude.json"),
                  nlohmann::json{{"projects", projects},
                                 {"mcpServers",
                                  {{"every-thing.v2",
                                    {{"type", "stdio"},
                                     {"command", kPeers + "/mcp-server-everything"},
                                     {"args", {"stdio"}}}},
                                   {"broken", {{"type", "stdio"}, {"command", "/nonexistent/x"}}}}}}
                      .dump());
    }
    // The interactive CLI's first-run questions (theme, trust, key) are
    // answered already.
    void answerFirstRunQuestions() {
        writeFile(
            home_.file(".claude.json"),
            nlohmann::json{
                {"hasCompletedOnboarding", true},
                {"bypassPermissionsModeAccepted", true},
                {"customApiKeyResponses", {{"approved", {"sk-test"}}, {"rejected", {}}}},
                {"projects",
                 {{project_,
                   {{"hasTrustDialogAccepted", true}, {"hasCompletedProjectOnboarding", true}}}}}}
                .dump());
    }
    static std::string pathEnv() { return "PATH=" + std::string(g_getenv("PATH")); }
    std::vector<std::string> cliEnv() const {
        return {pathEnv(),
                "HOME=" + home_.path(),
                "ANTHROPIC_BASE_URL=http://127.0.0.1:" + port_,
                "ANTHROPIC_API_KEY=sk-test",
                "IS_SANDBOX=1",
                "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1",
                "TERM=xterm-256color"};
    }
    // `sessionId`: as a Claude Code tab starts the CLI.
    pid_t runPrint(const std::string& prompt, const std::string& cwd, bool debug,
                   const std::optional<std::string>& sessionId = std::nullopt) {
        std::vector<std::string> argv = {kPeers + "/claude", "-p", prompt,
                                         "--dangerously-skip-permissions"};
        if (debug)
            argv.push_back("--debug");
        if (sessionId) {
            argv.push_back("--session-id");
            argv.push_back(*sessionId);
        }
        return spawn(argv, cliEnv(), cwd);
    }
    // Ticks the monitor every `every` until the process ends (or 90 s pass);
    // true when it ended well.
    bool followUntilExit(ClaudeSessionMonitor& monitor, pid_t cli,
                         std::chrono::milliseconds every = std::chrono::milliseconds(40)) {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (::waitpid(cli, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            monitor.runPendingWork();
            std::this_thread::sleep_for(every);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(cli, SIGKILL);
            ::waitpid(cli, &status, 0);
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The interactive CLI on a terminal of its own, its prompt up and settled.
    std::shared_ptr<PtyTerminal> startInteractive() {
        answerFirstRunQuestions();
        auto tty = std::make_shared<PtyTerminal>(
            std::vector<std::string>{kPeers + "/claude", "--dangerously-skip-permissions"},
            cliEnv(), project_);
        if (!tty->started() || !tty->waitForText("bypass permissions on", std::chrono::seconds(90)))
            return nullptr;
        tty->waitUntilSettled(std::chrono::seconds(20));
        return tty;
    }
    static ClaudeSessionMonitor::Options manual() {
        ClaudeSessionMonitor::Options options;
        options.manualTicks = true;
        options.post = [](std::function<void()> fn) { fn(); };
        return options;
    }

    TempHome home_;
    std::string python_;
    std::string project_;
    std::string port_;
    pid_t server_ = -1;
};

// The tab opened 40 s before the first prompt (Claude Code writes its
// transcript only then): the monitor has kept looking and follows at once.
// The subagent runs in the background, slower than the turn that started it.
TEST_F(ClaudeCliPeerTest, MonitorFollowsARealSession) {
    startServer(kScript);
    writeServerConfig();

    ClaudeSessionMonitor monitor(manual());
    std::vector<Status> statuses;
    std::string agentFile;
    bool doneBeforeSubagentAnswered = false;
    auto subagentAnswered = [&] {
        return !agentFile.empty() &&
               readFile(agentFile).find("Subagent finished.") != std::string::npos;
    };
    monitor.signalStateChanged().connect([&] {
        if (statuses.empty() || !(statuses.back() == monitor.state().status))
            statuses.push_back(monitor.state().status);
        if (!monitor.state().subagents.empty() && monitor.sessionDirPath())
            agentFile = *monitor.sessionDirPath() + "/subagents/" +
                        monitor.state().subagents[0].id + ".jsonl";
        if (monitor.state().status == Status::done() && !subagentAnswered())
            doneBeforeSubagentAnswered = true;
    });
    std::vector<ClaudeAttention> attention;
    std::vector<bool> answeredAtAttention;
    monitor.signalAttention().connect([&](ClaudeAttention a) {
        attention.push_back(a);
        answeredAtAttention.push_back(subagentAnswered());
    });

    monitor.startMonitoring(project_, std::chrono::system_clock::now() - std::chrono::seconds(40));
    // 40 s of looks at the poll interval, before anyone typed.
    for (int look = 0; look < 27; ++look)
        ASSERT_TRUE(monitor.runPendingWork());
    ASSERT_TRUE(monitor.isWaitingForSession());

    pid_t cli = runPrint("PROBE-MAIN please", project_, true);
    ASSERT_GT(cli, 0);
    ASSERT_TRUE(followUntilExit(monitor, cli)) << "claude failed";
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
    EXPECT_EQ(s.contextWindowTokens(), 200'000);
    EXPECT_EQ(s.toolCallCount, 4);
    EXPECT_EQ(s.status, Status::done());
    // Prompts, notifications and reminders never showed as a question.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Status::waitingForInput()), 0);
    // Not done, and nothing signalled, while the background subagent worked.
    EXPECT_FALSE(doneBeforeSubagentAnswered);
    ASSERT_FALSE(attention.empty());
    for (size_t i = 0; i < attention.size(); ++i) {
        EXPECT_EQ(attention[i], ClaudeAttention::Finished);
        EXPECT_TRUE(answeredAtAttention[i]) << "finished while the subagent still worked";
    }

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

// A background subagent's Bash call runs longer than the quiet limit. The
// clock and the transcript's time stamp are moved ten minutes on while the
// call runs, so the limit is passed without waiting for it: the session
// stays at work, the subagent's row never says done, and nothing signals
// a finished turn before the subagent has answered.
TEST_F(ClaudeCliPeerTest, SubagentToolCallOutlivesTheQuietLimit) {
    startServer(R"({"model": "claude-peer-test", "delay_ms": 100, "conversations": [
        {"match": "SLOW-SUBAGENT", "turns": [
          [{"tool": "Bash", "input": {"command": "sleep 5", "description": "long work"}}],
          [{"text": "Subagent finished."}]]},
        {"match": "LONG-MAIN", "turns": [
          [{"tool": "Agent", "input": {"description": "slow job", "prompt": "SLOW-SUBAGENT go",
                                       "subagent_type": "general-purpose"}}],
          [{"text": "Started it."}]]}]})");
    std::atomic<int64_t> skippedMinutes{0};
    auto options = manual();
    options.clock = [&] {
        return std::chrono::system_clock::now() + std::chrono::minutes(skippedMinutes.load());
    };
    ClaudeSessionMonitor monitor(options);
    std::vector<ClaudeAttention> attention;
    monitor.signalAttention().connect([&](ClaudeAttention a) { attention.push_back(a); });
    monitor.startMonitoring(project_, std::chrono::system_clock::now());

    pid_t cli = runPrint("LONG-MAIN please", project_, false);
    ASSERT_GT(cli, 0);
    int status = 0, ticksWhileRunning = 0;
    std::string agentFile;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (::waitpid(cli, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        monitor.runPendingWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const auto& s = monitor.state();
        if (agentFile.empty() && !s.subagents.empty() && monitor.sessionDirPath())
            agentFile = *monitor.sessionDirPath() + "/subagents/" + s.subagents[0].id + ".jsonl";
        if (agentFile.empty())
            continue;
        const auto callRuns = [&] {
            const std::string agent = readFile(agentFile);
            return agent.find("sleep 5") != std::string::npos &&
                   agent.find("tool_result") == std::string::npos;
        };
        if (readFile(agentFile).find("Subagent finished.") == std::string::npos) {
            EXPECT_TRUE(attention.empty()) << "finished while the subagent still worked";
        }
        if (!callRuns())
            continue;
        if (skippedMinutes == 0) {
            skippedMinutes += 10;
            const auto old = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() -
                                                                  std::chrono::minutes(10));
            const struct timespec times[2] = {{old, 0}, {old, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, agentFile.c_str(), times, 0), 0);
        }
        monitor.runPendingWork();
        // The call may end while the monitor reads (a busy machine makes
        // that read long): only what it read while the call still ran is
        // judged. Read after it, the call still running means it ran then.
        if (!callRuns())
            continue;
        ++ticksWhileRunning;
        EXPECT_EQ(monitor.state().status, Status::toolCall("Agent"));
        ASSERT_EQ(monitor.state().subagents.size(), 1u);
        EXPECT_NE(monitor.state().subagents[0].status, Status::done());
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "claude failed";
    monitor.runPendingWork();
    monitor.runPendingWork();
    EXPECT_GT(ticksWhileRunning, 0) << "the monitor never saw the call running";
    EXPECT_EQ(monitor.state().status, Status::done());
    ASSERT_FALSE(attention.empty());
    EXPECT_EQ(attention.front(), ClaudeAttention::Finished);
}

// Without --debug there is no debug log: the servers the transcript names
// are all the session tells; nothing of a server's failure is invented.
TEST_F(ClaudeCliPeerTest, WithoutDebugLogOnlyTheTranscriptTellsServers) {
    startServer(R"({"model": "claude-peer-test", "conversations": [{"match": "MCP-ONLY", "turns": [
        [{"tool": "mcp__every_thing_v2__echo", "input": {"message": "hi"}}], [{"text": "ok"}]]}]})");
    writeServerConfig();
    ClaudeSessionMonitor monitor(manual());
    monitor.startMonitoring(project_, std::chrono::system_clock::now());
    pid_t cli = runPrint("MCP-ONLY", project_, false);
    ASSERT_TRUE(followUntilExit(monitor, cli)) << "claude failed";
    monitor.runPendingWork();
    EXPECT_FALSE(monitor.debugLogPath().has_value());
    ASSERT_EQ(monitor.state().mcpServers.size(), 1u);
    // Named as the tool name has it, the only source here.
    EXPECT_EQ(vantorel::MCPServerTracker::toolNameForm(monitor.state().mcpServers[0].name),
              "every_thing_v2");
    EXPECT_EQ(monitor.state().mcpServers[0].statusRaw, "connected");
}

// One Claude tab after another in the same folder: the second tab shows its
// own session only, never the figures of the one before.
TEST_F(ClaudeCliPeerTest, SecondTabFollowsItsOwnSession) {
    startServer(R"({"model": "claude-peer-test", "conversations": [
        {"match": "FIRST", "turns": [[{"tool": "Bash", "input": {"command": "echo 1"}}],
                                     [{"tool": "Bash", "input": {"command": "echo 2"}}],
                                     [{"text": "first done"}]]},
        {"match": "SECOND", "turns": [[{"text": "second done"}]]}]})");
    ClaudeSessionMonitor monitor(manual());
    monitor.startMonitoring(project_, std::chrono::system_clock::now());
    ASSERT_TRUE(followUntilExit(monitor, runPrint("FIRST", project_, false)));
    monitor.runPendingWork();
    const auto first = monitor.monitoredPath();
    ASSERT_TRUE(first);
    EXPECT_EQ(monitor.state().toolCallCount, 2);

    monitor.startMonitoring(project_, std::chrono::system_clock::now());
    EXPECT_EQ(monitor.state().toolCallCount, 0);
    ASSERT_TRUE(followUntilExit(monitor, runPrint("SECOND please", project_, false)));
    monitor.runPendingWork();
    monitor.runPendingWork();
    ASSERT_TRUE(monitor.monitoredPath());
    EXPECT_NE(*monitor.monitoredPath(), *first);
    Oracle o = countTranscript(*monitor.monitoredPath());
    EXPECT_EQ(monitor.state().toolCallCount, 0);
    EXPECT_EQ(monitor.state().messageCount, o.userRecords + o.answers);
    EXPECT_EQ(monitor.state().status, Status::done());
}

// Working directories whose project folder names pass 200 characters:
// Claude Code creates the hashed folder at the first prompt. Two of them
// differ only past the cut, so their folders share the cut name: the one
// followed is the one whose transcripts record the folder, also while the
// other is the only one there.
TEST_F(ClaudeCliPeerTest, DeepWorkingDirectoryIsFollowed) {
    startServer(R"({"model": "claude-peer-test", "conversations": [
        {"match": "from eeee", "turns": [[{"tool": "Bash", "input": {"command": "echo e"}}],
                                         [{"text": "eeee ok"}]]}],
        "default": [{"text": "deep ok"}]})");
    std::string deep = home_.file("deep");
    while (deep.size() < 250)
        deep += "/" + std::string(40, 'x');
    const std::string dddd = deep + "/dddd", eeee = deep + "/eeee";
    std::filesystem::create_directories(dddd);
    std::filesystem::create_directories(eeee);
    ClaudeSessionMonitor elsewhere(manual());
    ASSERT_TRUE(followUntilExit(elsewhere, runPrint("hello from eeee", eeee, false)));
    const std::string eeeeFolder = vantorel::ClaudeProjectLocator::projectFolder(eeee);
    ASSERT_GT(std::filesystem::path(eeeeFolder).filename().string().size(), 200u);

    ClaudeSessionMonitor monitor(manual());
    monitor.startMonitoring(dddd, std::chrono::system_clock::now());
    monitor.runPendingWork();
    EXPECT_FALSE(monitor.isMonitoring()) << "followed " << monitor.monitoredPath().value_or("");
    ASSERT_TRUE(followUntilExit(monitor, runPrint("hello from dddd", dddd, false)));
    monitor.runPendingWork();
    ASSERT_TRUE(monitor.isMonitoring());
    const auto folder = std::filesystem::path(*monitor.monitoredPath()).parent_path();
    EXPECT_GT(folder.filename().string().size(), 200u);
    EXPECT_NE(folder.string(), eeeeFolder);
    EXPECT_EQ(vantorel::ClaudeProjectLocator::recordedWorkingDirectory(folder.string()), dddd);
    EXPECT_EQ(monitor.state().status, Status::done());
    EXPECT_EQ(monitor.state().toolCallCount, 0);
    EXPECT_GE(monitor.state().messageCount, 2);
}

// "Save & Exit" on a Claude Code tab types "/exit" as the tab would: the
// CLI quits by itself, and the tab's late close finds nothing left to end.
TEST_F(ClaudeCliPeerTest, SaveAndExitEndsTheCliByItself) {
    startServer(R"({"model": "claude-peer-test", "default": [{"text": "OK."}]})");
    auto tty = startInteractive();
    ASSERT_TRUE(tty) << "the CLI did not show its prompt";

    vantorel::TerminalRegistry registry;
    vantorel::SessionManager::Dependencies deps;
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/sh"); };
    vantorel::SessionManager manager(deps);
    const auto session = manager.createSession("work", project_);
    const vantorel::SessionTab tab = *manager.addTab(vantorel::TabKind::claudeCode(), *session);
    registry.registerTerminal(tab.id, tty);
    std::vector<std::function<void()>> lateCloses;
    vantorel::TabCloseFlow flow(
        manager, {&registry, [&](std::chrono::milliseconds, std::function<void()> close) {
                      lateCloses.push_back(std::move(close));
                  }});

    flow.closeTab(tab);
    flow.closeClaudeTab(true);
    int status = 0;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(tty->waitForExit(std::chrono::seconds(60), status))
        << "Claude Code did not quit: " << tty->screenText().substr(0, 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::cout << "Claude Code quit "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - asked)
                     .count()
              << " ms after /exit\n";
    EXPECT_EQ(lateCloses.size(), 1u);
}

// The Claude Code keys type on an emptied prompt line: what an earlier key
// left there (a "/" kept by Escape) or what the user had typed is not
// doubled or joined. "/skills" opens the skills list.
TEST_F(ClaudeCliPeerTest, ClaudeKeysTypeOnAnEmptyPromptLine) {
    using vantorel::MenuCommands;
    using Command = MenuCommands::WindowCommand;
    startServer(R"({"model": "claude-peer-test", "default": [{"text": "OK."}]})");
    auto tty = startInteractive();
    ASSERT_TRUE(tty) << "the CLI did not show its prompt";
    const auto settle = [&] { tty->waitUntilSettled(std::chrono::seconds(20)); };
    struct Case {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"an empty prompt", [] {}},
        {"the command list left by Escape",
         [&] {
             tty->sendText(MenuCommands::claudeInput(Command::commandPalette));
             settle();
             tty->sendText("\x1b");
         }},
        {"words typed by the user", [&] { tty->sendText("half a thought"); }},
    };
    for (const auto& c : cases) {
        c.before();
        settle();
        const size_t from = tty->mark();
        tty->sendText(MenuCommands::claudeInput(Command::skills));
        settle();
        // A doubled "/" or joined words would go to the model as a prompt.
        tty->sendText("\r");
        EXPECT_TRUE(tty->waitForText("No skills yet", std::chrono::seconds(30), from))
            << c.what << ": " << tty->screenText(from);
        tty->sendText("\x1b"); // closes the list
        settle();
    }
}

// Claude Code's own commands on a Claude Code tab: /context, /add-dir and
// /compact after a turn, then /clear, which moves the CLI to a new session.
// Claude Code waits at its prompt after each, and the panel and the tab's
// pill say so: never "Thinking" or a question. A project's command that
// prompts Claude is a turn like any prompt and finishes as one.
TEST_F(ClaudeCliPeerTest, LocalCommandsLeaveTheTabWaitingAtItsPrompt) {
    startServer(R"({"model": "claude-peer-test", "delay_ms": 100, "default": [{"text": "OK."}]})");
    answerFirstRunQuestions();
    writeFile(project_ + "/.claude/commands/hi.md", "Say hi to the user.\n");
    vantorel::MCPServerRegistry registry;
    ClaudeSessionMonitor monitor(manual());
    vantorel::ClaudeMonitorWiring wiring(monitor, registry);
    vantorel::TerminalSession session;
    session.workingDirectory = project_;
    vantorel::SessionTab tab{vantorel::TabKind::claudeCode()};
    tab.initialWorkingDirectory = project_;
    const auto sessionId = vantorel::TabTranscriptFinder::sessionIdForTab(tab.id);
    ASSERT_TRUE(sessionId);
    auto tty = std::make_shared<PtyTerminal>(
        std::vector<std::string>{kPeers + "/claude", "--dangerously-skip-permissions",
                                 "--session-id", *sessionId},
        cliEnv(), project_);
    ASSERT_TRUE(tty->started() &&
                tty->waitForText("bypass permissions on", std::chrono::seconds(90)))
        << "the CLI did not show its prompt";
    wiring.updateClaudeMonitor(&session, &tab);

    std::vector<Status> shown;
    monitor.signalStateChanged().connect([&] {
        if (shown.empty() || !(shown.back() == monitor.state().status))
            shown.push_back(monitor.state().status);
    });
    std::vector<ClaudeAttention> attention;
    monitor.signalAttention().connect([&](ClaudeAttention a) { attention.push_back(a); });
    const auto pollUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 900 && !done(); ++i) {
            monitor.runPendingWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    };
    // Typed as a person does: the line, a look that it shows, then Return.
    const auto enter = [&](const std::string& line) {
        tty->waitUntilSettled(std::chrono::seconds(20));
        const size_t from = tty->mark();
        tty->sendText(line);
        tty->waitForText(line, std::chrono::seconds(20), from);
        tty->waitUntilSettled(std::chrono::seconds(20));
        tty->sendText("\r");
    };
    const auto followed = [&] {
        return readFile(monitor.monitoredPath().value_or("/nonexistent"));
    };
    // Once the command's records are in, two more looks: what the panel and
    // the pill show then, and everything shown since the command was typed.
    const auto expectWaiting = [&](const char* command, const std::string& lastRecord,
                                   const Status& waiting) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(pollUntil([&] { return followed().find(lastRecord) != std::string::npos; }))
            << tty->screenText(tty->mark() > 3000 ? tty->mark() - 3000 : 0);
        monitor.runPendingWork();
        monitor.runPendingWork();
        EXPECT_EQ(monitor.state().status, waiting) << monitor.state().status.label();
        EXPECT_EQ(monitor.tabStatus(tab.id), waiting);
        for (const Status& status : shown)
            EXPECT_FALSE(status.isActive() || status == Status::waitingForInput())
                << status.label();
        EXPECT_TRUE(attention.empty());
    };

    enter("HELLO there");
    ASSERT_TRUE(pollUntil([&] {
        return followed().find("turn_duration") != std::string::npos &&
               monitor.state().status == Status::done();
    }));
    attention.clear();
    shown = {monitor.state().status};

    enter("/context");
    expectWaiting("/context", "<local-command-stdout> ", Status::done());
    enter("/add-dir /tmp");
    // Claude Code asks whether to trust the folder; Escape leaves it out.
    ASSERT_TRUE(tty->waitForText("esc to cancel", std::chrono::seconds(30)));
    tty->waitUntilSettled(std::chrono::seconds(20));
    tty->sendText("\x1b");
    expectWaiting("/add-dir", "<local-command-stdout>Did not add", Status::done());
    enter("/compact");
    expectWaiting("/compact", "<local-command-stdout>\\u001b[2mCompacted", Status::done());

    enter("/hi");
    EXPECT_TRUE(pollUntil([&] { return !attention.empty(); })) << "the command's turn never ended";
    EXPECT_EQ(attention, std::vector<ClaudeAttention>{ClaudeAttention::Finished});
    EXPECT_EQ(monitor.state().status, Status::done());
    attention.clear();

    const std::string before = monitor.monitoredPath().value_or("");
    enter("/clear");
    ASSERT_TRUE(pollUntil([&] {
        return monitor.monitoredPath().value_or(before) != before &&
               followed().find("<command-name>/clear</command-name>") != std::string::npos;
    })) << "the monitor did not move to the session /clear started";
    shown = {monitor.state().status};
    expectWaiting("/clear", "\"subtype\":\"local_command\"", Status::idle());
    EXPECT_EQ(monitor.state().status.label(), "Idle");
    EXPECT_EQ(monitor.tabStatus(tab.id)->shortLabel(), "Idle");
}

// The interactive CLI on a terminal: the question comes 0.15 s after the
// prompt, inside one poll of 1.5 s. The badge's question signal comes from
// what that tick read; answering it and finishing gives the check mark.
TEST_F(ClaudeCliPeerTest, QuestionAskedWithinOnePollIsSignalled) {
    startServer(R"({"model": "claude-peer-test", "delay_ms": 150, "conversations": [
        {"match": "ASK", "turns": [
          [{"tool": "AskUserQuestion", "input": {"questions": [{"question": "Which one?",
             "header": "Pick", "multiSelect": false,
             "options": [{"label": "Apple", "description": "a"},
                         {"label": "Pear", "description": "b"}]}]}}],
          [{"text": "Fine."}]]}]})");
    answerFirstRunQuestions();
    const std::string inbox = home_.file("inbox");
    std::filesystem::create_directories(inbox);
    ClaudeSessionMonitor monitor(manual());
    std::vector<ClaudeAttention> attention;
    monitor.signalAttention().connect([&](ClaudeAttention a) { attention.push_back(a); });
    monitor.startMonitoring(project_, std::chrono::system_clock::now());
    pid_t tty = spawn({python_, kDriveTty, "--lifetime", "100", inbox, "--", kPeers + "/claude",
                       "--dangerously-skip-permissions"},
                      cliEnv(), project_);
    ASSERT_GT(tty, 0);
    auto pollUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 40 && !done(); ++i) {
            std::this_thread::sleep_for(ClaudeSessionMonitor::kPollInterval);
            monitor.runPendingWork();
        }
        return done();
    };
    // The CLI's screen is up and has settled before anything is typed: a
    // loaded machine may still be starting it after the first paint.
    size_t lastSize = 0;
    ASSERT_TRUE(pollUntil([&] {
        const std::string screen = readFile(inbox + "/screen");
        const bool settled = screen.size() == lastSize;
        lastSize = screen.size();
        return settled && screen.find("bypass permissions on") != std::string::npos;
    }));
    EXPECT_TRUE(monitor.isWaitingForSession());
    // Whole files only: the driver types what it finds.
    auto type = [&](const std::string& name, const std::string& text) {
        writeFile(inbox + "/.next", text);
        std::filesystem::rename(inbox + "/.next", inbox + "/" + name);
    };
    // What the CLI last drew, without its escape sequences, for a failure.
    auto screenText = [&] {
        const std::string screen = readFile(inbox + "/screen");
        return std::regex_replace(screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0),
                                  std::regex("\x1b(\\[[0-9;?<>=]*[ -/]*[@-~]|\\][^\x07]*\x07|.)"),
                                  " ");
    };
    // On a loaded machine the CLI may draw the question before its answer
    // record reaches the transcript, and then writes it only once the
    // question is answered: nothing for the panel to read until then.
    auto questionOnlyOnScreen = [&, polls = 0]() mutable {
        const auto path = monitor.monitoredPath();
        const bool unwritten =
            screenText().find("Which one?") != std::string::npos &&
            (!path || readFile(*path).find(R"("type":"assistant")") == std::string::npos);
        polls = unwritten ? polls + 1 : 0;
        return polls >= 3;
    };
    type("1", "ASK me");
    bool onlyOnScreen = false;
    EXPECT_TRUE(pollUntil([&] {
        onlyOnScreen = attention.empty() && questionOnlyOnScreen();
        return !attention.empty() || onlyOnScreen;
    })) << screenText();
    if (onlyOnScreen) {
        ::kill(tty, SIGTERM);
        ::waitpid(tty, nullptr, 0);
        GTEST_SKIP() << "the CLI showed its question without writing it to the transcript";
    }
    EXPECT_EQ(monitor.state().status, Status::waitingForInput());
    EXPECT_EQ(attention, std::vector<ClaudeAttention>{ClaudeAttention::Question});
    // Enter picks the first answer; the turn then finishes.
    type("2", "");
    EXPECT_TRUE(pollUntil([&] { return attention.size() >= 2; }));
    EXPECT_EQ(attention,
              (std::vector<ClaudeAttention>{ClaudeAttention::Question, ClaudeAttention::Finished}));
    ::kill(tty, SIGTERM);
    ::waitpid(tty, nullptr, 0);
}

// Plain `claude` writes no debug log: the states `claude mcp list` found stay
// in the registry while the tab's session is followed, the failure reason
// whole; the server the session used shows connected.
TEST_F(ClaudeCliPeerTest, DiscoveredMCPStatesStayWhileTheSessionIsFollowed) {
    startServer(R"({"model": "claude-peer-test", "conversations": [{"match": "MCP-ONLY", "turns": [
        [{"tool": "mcp__every_thing_v2__echo", "input": {"message": "hi"}}], [{"text": "ok"}]]}]})");
    writeServerConfig(true);
    // Where the registry looks for the CLI first.
    std::filesystem::create_directories(home_.file(".local/bin"));
    std::filesystem::create_symlink(kPeers + "/claude", home_.file(".local/bin/claude"));

    vantorel::MCPServerRegistry registry;
    ClaudeSessionMonitor monitor(manual());
    vantorel::ClaudeMonitorWiring wiring(monitor, registry);
    auto status = [&](const std::string& name) {
        for (const auto& e : registry.servers())
            if (e.name == name)
                return e.status;
        return vantorel::MCPStatus::unknown();
    };
    auto loopUntil = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            monitor.runPendingWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return done();
    };
    registry.setProjectDirectory(project_);
    registry.loadFromClaudeConfig();
    ASSERT_TRUE(loopUntil([&] {
        return status("broken").kind == vantorel::MCPStatus::Kind::failed &&
               status("every-thing.v2").isConnected();
    })) << "discovery did not report the servers";
    const auto reason = status("broken").reason;

    vantorel::TerminalSession session;
    session.workingDirectory = project_;
    vantorel::SessionTab tab(vantorel::TabKind::claudeCode());
    tab.initialWorkingDirectory = project_;
    wiring.updateClaudeMonitor(&session, &tab);
    pid_t cli = runPrint("MCP-ONLY", project_, false,
                         vantorel::TabTranscriptFinder::sessionIdForTab(tab.id));
    ASSERT_GT(cli, 0);
    int exit = 0;
    bool ended = false;
    ASSERT_TRUE(
        loopUntil([&] { return ended || (ended = ::waitpid(cli, &exit, WNOHANG) == cli); }));
    ASSERT_TRUE(loopUntil([&] { return !registry.isRefreshing(); }));
    loopUntil([&] { return monitor.state().toolCallCount == 1; });

    EXPECT_EQ(monitor.state().toolCallCount, 1);
    EXPECT_EQ(status("broken").kind, vantorel::MCPStatus::Kind::failed);
    EXPECT_FALSE(status("broken").reason.starts_with("failed:")) << status("broken").reason;
    EXPECT_EQ(status("broken").reason, reason);
    EXPECT_TRUE(status("every-thing.v2").isConnected());
}

// Three Claude Code tabs in one folder, each the interactive CLI on its own
// terminal, started as a Claude Code tab starts it. Turns interleave, one
// tab clears its conversation while another is in front, and the tabs are
// activated in both orders: each shows its own session's figures (checked
// against its own transcript) the moment it becomes active, and each tab's
// status stays its own.
TEST_F(ClaudeCliPeerTest, ClaudeTabsInOneFolderEachFollowTheirOwnSession) {
    startServer(R"({"model": "claude-peer-test", "delay_ms": 100, "conversations": [
        {"match": "ALPHA-ONE", "turns": [[{"tool": "Bash", "input": {"command": "echo a"}}],
                                         [{"text": "alpha one"}]]},
        {"match": "BRAVO-ONE", "turns": [[{"tool": "Bash", "input": {"command": "echo b1"}}],
                                         [{"tool": "Bash", "input": {"command": "echo b2"}}],
                                         [{"tool": "Bash", "input": {"command": "echo b3"}}],
                                         [{"text": "bravo one"}]]},
        {"match": "ALPHA-AFTER-CLEAR", "turns": [[{"text": "alpha again"}]]},
        {"match": "CHARLIE-ONE", "turns": [[{"tool": "Bash", "input": {"command": "echo c1"}}],
                                           [{"tool": "Bash", "input": {"command": "echo c2"}}],
                                           [{"text": "charlie one"}]]}]})");
    answerFirstRunQuestions();
    vantorel::MCPServerRegistry registry;
    ClaudeSessionMonitor monitor(manual());
    vantorel::ClaudeMonitorWiring wiring(monitor, registry);
    vantorel::TerminalSession session;
    session.workingDirectory = project_;

    struct Tab {
        vantorel::SessionTab tab{vantorel::TabKind::claudeCode()};
        std::string inbox;
        pid_t tty = -1;
        int typed = 0;
    };
    std::array<Tab, 3> tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto& t = tabs[i];
        t.tab.initialWorkingDirectory = project_;
        t.inbox = home_.file("inbox" + std::to_string(i));
        std::filesystem::create_directories(t.inbox);
        const auto id = vantorel::TabTranscriptFinder::sessionIdForTab(t.tab.id);
        ASSERT_TRUE(id);
        t.tty = spawn({python_, kDriveTty, "--lifetime", "200", t.inbox, "--", kPeers + "/claude",
                       "--dangerously-skip-permissions", "--session-id", *id},
                      cliEnv(), project_);
        ASSERT_GT(t.tty, 0);
    }
    auto& [alpha, bravo, charlie] = tabs;
    struct Stop {
        std::array<Tab, 3>& tabs;
        ~Stop() {
            for (auto& t : tabs)
                if (t.tty > 0) {
                    ::kill(t.tty, SIGTERM);
                    ::waitpid(t.tty, nullptr, 0);
                }
        }
    } stop{tabs};
    const std::string projectFolder = vantorel::ClaudeProjectLocator::projectFolder(project_);
    auto activate = [&](Tab& t) { wiring.updateClaudeMonitor(&session, &t.tab); };
    auto type = [&](Tab& t, const std::string& text) {
        const std::string next = t.inbox + "/.next";
        writeFile(next, text);
        std::filesystem::rename(next, t.inbox + "/" + std::to_string(++t.typed));
    };
    // What the monitor shows must never be another tab's transcript.
    std::map<std::string, const Tab*> owner;
    auto transcriptWith = [&](const std::string& text) -> std::string {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(projectFolder, ec))
            if (e.path().extension() == ".jsonl" &&
                readFile(e.path().string()).find(text) != std::string::npos)
                return e.path().string();
        return {};
    };
    const Tab* front = nullptr;
    std::vector<std::string> wrong;
    monitor.signalStateChanged().connect([&] {
        const auto path = monitor.monitoredPath();
        if (front && path && owner.contains(*path) && owner[*path] != front)
            wrong.push_back(*path);
    });
    auto pollUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            monitor.runPendingWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        monitor.runPendingWork();
        return done();
    };
    auto screen = [&](const Tab& t) { return readFile(t.inbox + "/screen"); };
    for (auto& t : tabs) {
        size_t last = 0;
        ASSERT_TRUE(pollUntil([&, last]() mutable {
            const std::string s = screen(t);
            const bool settled = s.size() == last;
            last = s.size();
            return settled && s.find("bypass permissions on") != std::string::npos;
        })) << "a CLI did not start";
    }
    // A turn is over once its transcript holds the answer's text and the
    // turn's closing record.
    auto finished = [&](const std::string& marker, const std::string& answer) {
        const std::string path = transcriptWith(marker);
        if (path.empty())
            return false;
        const std::string text = readFile(path);
        return text.find(answer) != std::string::npos &&
               text.find("turn_duration") != std::string::npos;
    };
    auto tools = [](const std::string& path) {
        int n = 0;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            auto r = nlohmann::json::parse(line, nullptr, false);
            if (!r.is_object() || r.value("type", "") != "assistant" ||
                r.value("isSidechain", false))
                continue;
            for (const auto& block : r["message"].value("content", nlohmann::json::array()))
                if (block.value("type", "") == "tool_use")
                    ++n;
        }
        return n;
    };
    auto expectShows = [&](const Tab& t, const std::string& path, const char* when) {
        EXPECT_EQ(monitor.monitoredPath(), path) << when;
        EXPECT_EQ(monitor.state().toolCallCount, tools(path)) << when;
        const Oracle o = countTranscript(path);
        EXPECT_EQ(monitor.state().messageCount, o.userRecords + o.answers) << when;
        EXPECT_EQ(monitor.tabStatus(t.tab.id), monitor.state().status) << when;
    };

    // Alpha first, then bravo while alpha is still at work.
    front = &alpha;
    activate(alpha);
    type(alpha, "ALPHA-ONE go");
    front = &bravo;
    activate(bravo);
    type(bravo, "BRAVO-ONE go");
    ASSERT_TRUE(pollUntil([&] {
        return finished("ALPHA-ONE", "alpha one") && finished("BRAVO-ONE", "bravo one") &&
               monitor.state().status == Status::done() &&
               monitor.tabStatus(alpha.tab.id) == Status::done();
    })) << monitor.state().status.label()
        << " / alpha's: "
        << (monitor.tabStatus(alpha.tab.id) ? monitor.tabStatus(alpha.tab.id)->label() : "none");
    const std::string alphaFirst = transcriptWith("ALPHA-ONE"),
                      bravoFirst = transcriptWith("BRAVO-ONE");
    owner[alphaFirst] = &alpha;
    owner[bravoFirst] = &bravo;
    expectShows(bravo, bravoFirst, "bravo in front");
    EXPECT_EQ(monitor.state().toolCallCount, 3);

    // Back to alpha: its figures at once, before a single look at the files.
    auto bringToFront = [&](Tab& t, const std::string& path, const char* when) {
        front = &t;
        activate(t);
        expectShows(t, path, when);
    };
    bringToFront(alpha, alphaFirst, "alpha at once");
    EXPECT_EQ(monitor.state().toolCallCount, 1);

    // Alpha clears its conversation while bravo is in front, then works on.
    front = &bravo;
    activate(bravo);
    type(alpha, "/clear");
    // The CLI has moved on once its process record names another session.
    const auto alphaId = *vantorel::TabTranscriptFinder::sessionIdForTab(alpha.tab.id);
    ASSERT_TRUE(pollUntil([&] {
        const auto records = vantorel::ClaudeProcessRecords::running();
        return std::none_of(records.begin(), records.end(),
                            [&](const auto& r) { return r.sessionId == alphaId; });
    })) << "no new session after /clear";
    type(alpha, "ALPHA-AFTER-CLEAR go");
    ASSERT_TRUE(pollUntil([&] {
        return finished("ALPHA-AFTER-CLEAR", "alpha again") &&
               monitor.tabStatus(alpha.tab.id) == Status::done();
    }));
    const std::string alphaSecond = transcriptWith("ALPHA-AFTER-CLEAR");
    ASSERT_NE(alphaSecond, alphaFirst) << "the CLI kept one transcript across /clear";
    owner[alphaSecond] = &alpha;
    expectShows(bravo, bravoFirst, "bravo in front during alpha's clear");

    // Charlie starts last, in front; then alpha, then bravo, then charlie.
    front = &charlie;
    activate(charlie);
    type(charlie, "CHARLIE-ONE go");
    ASSERT_TRUE(pollUntil([&] {
        return finished("CHARLIE-ONE", "charlie one") && monitor.state().status == Status::done();
    }));
    const std::string charlieFirst = transcriptWith("CHARLIE-ONE");
    owner[charlieFirst] = &charlie;
    expectShows(charlie, charlieFirst, "charlie in front");
    EXPECT_EQ(monitor.state().toolCallCount, 2);

    bringToFront(alpha, alphaSecond, "alpha after its clear, at once");
    EXPECT_EQ(monitor.state().toolCallCount, 0);
    bringToFront(bravo, bravoFirst, "bravo again, at once");
    bringToFront(charlie, charlieFirst, "charlie again, at once");
    for (int i = 0; i < 4; ++i)
        monitor.runPendingWork();
    expectShows(charlie, charlieFirst, "charlie after looks");
    for (const Tab* t : {&alpha, &bravo, &charlie})
        EXPECT_EQ(monitor.tabStatus(t->tab.id), Status::done());
    EXPECT_TRUE(wrong.empty()) << "another tab's transcript was shown: " << wrong.front();
}

// The monitor's life cycle: finding, waiting for and following a transcript,
// driven tick by tick without sleeping; one test with the real worker thread.
#include "core/claude/ClaudeSessionMonitor.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/TranscriptFinder.h"

#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using vantorel::ClaudeProjectLocator;
using vantorel::ClaudeSessionMonitor;
using vantorel::ClaudeSessionState;
using vantorel::test::TempHome;
using vantorel::test::writeFile;
using Status = ClaudeSessionState::Status;

namespace {

constexpr const char* kProject = "/work/demo-app";

std::string userLine(const std::string& text) {
    return R"({"type":"user","message":{"role":"user","content":")" + text + R"("}})";
}
std::string toolLine(const std::string& tool, int n) {
    return R"({"type":"assistant","message":{"id":"m)" + std::to_string(n) +
           R"(","role":"assistant","model":"claude-x","content":[{"type":"tool_use","name":")" +
           tool + R"(","input":{}}],"usage":{"input_tokens":10,"output_tokens":5}}})";
}

class ClaudeSessionMonitorTest : public ::testing::Test {
  protected:
    ClaudeSessionMonitorTest() {
        ClaudeSessionMonitor::Options o;
        o.manualTicks = true;
        o.clock = [this] { return now_; };
        o.post = [](std::function<void()> fn) { fn(); };
        monitor_ = std::make_unique<ClaudeSessionMonitor>(o);
        folder_ = ClaudeProjectLocator::projectFolder(kProject);
        monitor_->signalStateChanged().connect([this] { ++stateSignals_; });
    }

    std::string transcript(const std::string& id = "s1") { return folder_ + "/" + id + ".jsonl"; }
    void append(const std::string& path, const std::string& line) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::app) << line << "\n";
    }

    // Sets a file's or folder's modification time, as a write then would.
    static void setModified(const std::string& path, std::chrono::system_clock::time_point when) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            when.time_since_epoch())
                            .count();
        const struct timespec times[2] = {{ns / 1'000'000'000, ns % 1'000'000'000},
                                          {ns / 1'000'000'000, ns % 1'000'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    // Follows s1 from its first prompt, collecting the attention signals;
    // the path of the transcript its subagent writes.
    std::string followWithSubagent(std::vector<vantorel::ClaudeAttention>& attention) {
        monitor_->signalAttention().connect(
            [&attention](vantorel::ClaudeAttention a) { attention.push_back(a); });
        append(transcript(), userLine("start"));
        monitor_->startMonitoring(kProject, std::nullopt);
        monitor_->runPendingWork();
        return folder_ + "/s1/subagents/agent-b1.jsonl";
    }

    TempHome home_;
    ClaudeSessionState::TimePoint now_{std::chrono::seconds(1'800'000'000)};
    std::unique_ptr<ClaudeSessionMonitor> monitor_;
    std::string folder_;
    int stateSignals_ = 0;
};

} // namespace

TEST_F(ClaudeSessionMonitorTest, ConnectsReadsAndFollowsGrowth) {
    append(transcript(), userLine("hi"));
    append(transcript(), toolLine("Read", 1));
    append(transcript(), toolLine("Bash", 2));
    monitor_->startMonitoring(kProject, std::nullopt);
    EXPECT_TRUE(monitor_->isMonitoring());
    EXPECT_FALSE(monitor_->isWaitingForSession());
    EXPECT_EQ(monitor_->monitoredPath(), transcript());

    monitor_->runPendingWork(); // connection
    EXPECT_EQ(monitor_->state().messageCount, 3);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Bash"));
    EXPECT_EQ(monitor_->state().sessionStarted, now_);
    EXPECT_EQ(monitor_->sessionDirPath(), folder_ + "/s1");

    int before = stateSignals_;
    monitor_->runPendingWork(); // quiet tick: nothing published
    EXPECT_EQ(stateSignals_, before);

    // A record written in two pieces arrives whole.
    std::string line = toolLine("Grep", 3);
    std::ofstream(transcript(), std::ios::app) << line.substr(0, 40);
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    std::ofstream(transcript(), std::ios::app) << line.substr(40) << "\n";
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().toolCallCount, 3);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Grep"));

    monitor_->stopMonitoring();
    EXPECT_FALSE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->state().toolCallCount, 3); // the last session stays visible
    EXPECT_FALSE(monitor_->runPendingWork());
}

// Claude Code's "/clear" (or a new session in the same tab) starts a new
// transcript: the tab's panel moves on to it, after the old one's last records.
TEST_F(ClaudeSessionMonitorTest, NewerTranscriptOfTheTabTakesOver) {
    append(transcript(), userLine("hi"));
    monitor_->startMonitoring(kProject, std::chrono::system_clock::now());
    monitor_->runPendingWork(); // connection
    append(transcript(), toolLine("Read", 1));
    append(transcript("s2"), userLine("after clear"));
    monitor_->runPendingWork(); // the old one's last record, then the switch
    EXPECT_EQ(monitor_->monitoredPath(), transcript("s2"));
    EXPECT_EQ(monitor_->state().toolCallCount, 0);
    EXPECT_EQ(monitor_->state().messageCount, 1);
    append(transcript("s2"), toolLine("Edit", 2));
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().toolCallCount, 1);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Edit"));
    EXPECT_EQ(monitor_->sessionDirPath(), folder_ + "/s2");
}

// "claude --continue" or "--resume" carries on an older transcript of the
// folder: appending to it leaves the folder's time stamp as it was, so the
// transcripts themselves are looked at every few polls. The older one takes
// over once the followed one has gone quiet, and not while it is at work.
TEST_F(ClaudeSessionMonitorTest, OlderTranscriptCarriedOnTakesOverOnceTheFollowedOneIsQuiet) {
    using std::chrono::seconds;
    const auto longAgo = std::chrono::system_clock::now() - seconds(86400);
    append(transcript("old"), userLine("yesterday"));
    append(transcript("other"), userLine("never carried on"));
    append(transcript("s1"), userLine("today"));
    // The tab opened well after the files were begun: they belong to it
    // only by being written since.
    const auto tabOpened = std::chrono::system_clock::now() + seconds(10);
    setModified(transcript("old"), longAgo);
    setModified(transcript("other"), longAgo);
    setModified(transcript("s1"), tabOpened + seconds(1));
    setModified(folder_, longAgo);
    monitor_->startMonitoring(kProject, tabOpened);
    monitor_->runPendingWork(); // connection
    ASSERT_EQ(monitor_->monitoredPath(), transcript("s1"));

    // Both at work: the followed one keeps the panel.
    append(transcript("old"), toolLine("Read", 1));
    append(transcript("s1"), toolLine("Bash", 2));
    setModified(transcript("old"), tabOpened + seconds(3));
    setModified(transcript("s1"), tabOpened + seconds(1));
    setModified(folder_, longAgo);
    for (int poll = 0; poll < 2 * vantorel::TranscriptFinder::kLooksPerWriteCheck; ++poll)
        monitor_->runPendingWork();
    EXPECT_EQ(monitor_->monitoredPath(), transcript("s1"));

    // The followed one has been quiet when the older one is written again.
    append(transcript("old"), toolLine("Edit", 3));
    setModified(transcript("old"), tabOpened + seconds(20));
    setModified(folder_, longAgo);
    for (int poll = 0; poll < vantorel::TranscriptFinder::kLooksPerWriteCheck &&
                       monitor_->monitoredPath() == transcript("s1");
         ++poll)
        monitor_->runPendingWork();
    ASSERT_EQ(monitor_->monitoredPath(), transcript("old"));
    EXPECT_EQ(monitor_->state().messageCount, 3);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Edit"));

    // It stays: the newest transcript by creation does not pull the panel
    // back while nothing is written to it.
    for (int poll = 0; poll < 2 * vantorel::TranscriptFinder::kLooksPerWriteCheck; ++poll)
        monitor_->runPendingWork();
    EXPECT_EQ(monitor_->monitoredPath(), transcript("old"));
}

// A tab whose first and only session carries on an older transcript: no
// file appears, the waiting ends when that transcript is written.
TEST_F(ClaudeSessionMonitorTest, WaitingEndsWhenAnOlderTranscriptIsCarriedOn) {
    using std::chrono::seconds;
    const auto longAgo = std::chrono::system_clock::now() - seconds(86400);
    append(transcript("old"), userLine("yesterday"));
    const auto tabOpened = std::chrono::system_clock::now() + seconds(10);
    setModified(transcript("old"), longAgo);
    setModified(folder_, longAgo);
    monitor_->startMonitoring(kProject, tabOpened);
    ASSERT_TRUE(monitor_->isWaitingForSession());
    for (int look = 0; look < 2 * vantorel::TranscriptFinder::kLooksPerWriteCheck; ++look)
        monitor_->runPendingWork();
    ASSERT_TRUE(monitor_->isWaitingForSession());

    append(transcript("old"), toolLine("Read", 1));
    setModified(transcript("old"), tabOpened + seconds(1));
    setModified(folder_, longAgo);
    for (int look = 0;
         look < vantorel::TranscriptFinder::kLooksPerWriteCheck && !monitor_->isMonitoring();
         ++look)
        monitor_->runPendingWork();
    EXPECT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->monitoredPath(), transcript("old"));
    EXPECT_EQ(monitor_->state().messageCount, 2);
}

// Claude Code writes the transcript only at the first prompt, which may come
// minutes after the tab opened: the monitor keeps looking, never gives up.
TEST_F(ClaudeSessionMonitorTest, KeepsLookingUntilTheFirstPrompt) {
    int waitingSignals = 0;
    monitor_->signalIsWaitingForSessionChanged().connect([&] { ++waitingSignals; });
    const auto tabOpened = std::chrono::system_clock::now();
    monitor_->startMonitoring(kProject, tabOpened);
    EXPECT_TRUE(monitor_->isWaitingForSession());
    // Ten minutes of looks at the poll interval.
    for (int look = 0; look < 400; ++look) {
        now_ += ClaudeSessionMonitor::kPollInterval;
        ASSERT_TRUE(monitor_->runPendingWork()) << look;
        ASSERT_TRUE(monitor_->isWaitingForSession()) << look;
    }
    EXPECT_EQ(waitingSignals, 1);
    append(transcript(), userLine("at last"));
    monitor_->runPendingWork();
    EXPECT_FALSE(monitor_->isWaitingForSession());
    EXPECT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->state().messageCount, 1);
    EXPECT_EQ(waitingSignals, 2);
}

// Folder names over 200 characters end in a hash, so the folder is found by
// its start; Claude Code creates it only at the first prompt.
TEST_F(ClaudeSessionMonitorTest, DeepFolderCreatedAtTheFirstPromptIsFound) {
    const std::string deep = "/work/" + std::string(250, 'd');
    monitor_->startMonitoring(deep, std::chrono::system_clock::now());
    monitor_->runPendingWork();
    monitor_->runPendingWork();
    const std::string cut = ClaudeProjectLocator::claudeProjectDirName(deep).substr(0, 200);
    append(home_.file(".claude/projects/" + cut + "-h4sh/s9.jsonl"),
           R"({"type":"user","cwd":")" + deep + R"(","message":{"role":"user","content":"deep"}})");
    monitor_->runPendingWork();
    ASSERT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->monitoredPath(), home_.file(".claude/projects/" + cut + "-h4sh/s9.jsonl"));
    EXPECT_EQ(monitor_->state().messageCount, 1);
}

// A transcript that appears while the tab is watched is news: a question
// asked right after the first prompt signals, although it was already
// there when the transcript was found. One that was there is history.
TEST_F(ClaudeSessionMonitorTest, TranscriptAppearingWhileWaitingIsFollowedAsNews) {
    std::vector<vantorel::ClaudeAttention> attention;
    monitor_->signalAttention().connect(
        [&](vantorel::ClaudeAttention a) { attention.push_back(a); });
    monitor_->startMonitoring(kProject, std::chrono::system_clock::now());
    monitor_->runPendingWork();
    monitor_->runPendingWork();
    append(transcript(), userLine("late"));
    append(transcript(), toolLine("AskUserQuestion", 1));
    monitor_->runPendingWork();
    EXPECT_FALSE(monitor_->isWaitingForSession());
    EXPECT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->state().messageCount, 2);
    EXPECT_EQ(monitor_->monitoredPath(), transcript());
    EXPECT_EQ(attention,
              std::vector<vantorel::ClaudeAttention>{vantorel::ClaudeAttention::Question});

    monitor_->startMonitoring(kProject, std::nullopt);
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().status, Status::waitingForInput());
    EXPECT_EQ(attention.size(), 1u);
}

TEST_F(ClaudeSessionMonitorTest, WorkOfAnOldConnectionNeverLandsInANewOne) {
    // Posts are held back, as the main loop would while it is busy.
    std::vector<std::function<void()>> queued;
    ClaudeSessionMonitor::Options o;
    o.manualTicks = true;
    o.post = [&](std::function<void()> fn) { queued.push_back(std::move(fn)); };
    ClaudeSessionMonitor monitor(o);
    append(transcript("a"), toolLine("Read", 1));
    monitor.startMonitoring(kProject, std::nullopt);
    monitor.runPendingWork(); // reads "a"; its results wait in the queue

    std::filesystem::remove(transcript("a"));
    append(transcript("b"), userLine("new"));
    monitor.startMonitoring(kProject, std::nullopt);
    for (auto& fn : queued)
        fn();
    queued.clear();
    EXPECT_EQ(monitor.state().messageCount, 0);
    EXPECT_EQ(monitor.monitoredPath(), transcript("b"));

    monitor.runPendingWork();
    for (auto& fn : queued)
        fn();
    EXPECT_EQ(monitor.state().messageCount, 1);
    EXPECT_EQ(monitor.state().toolCallCount, 0);
}

TEST_F(ClaudeSessionMonitorTest, DebugLogAndSubagentsJoinTheState) {
    // Servers and tool counts read before the debug log was are kept.
    append(transcript(), toolLine("mcp__github__search", 1));
    writeFile(home_.file(".claude/debug/s1.txt"),
              "x [DEBUG] MCP server \"github\": Starting connection with timeout of 30000ms\n");
    append(folder_ + "/s1/subagents/agent-a1.jsonl", userLine("look around"));
    monitor_->startMonitoring(kProject, std::nullopt);
    monitor_->runPendingWork();
    ASSERT_EQ(monitor_->state().mcpServers.size(), 1u);
    EXPECT_EQ(monitor_->state().mcpServers[0].statusRaw, "connecting");
    EXPECT_EQ(monitor_->state().mcpServers[0].toolCount, 1);
    ASSERT_EQ(monitor_->state().subagents.size(), 1u);
    EXPECT_EQ(monitor_->state().subagents[0].prompt, "look around");
    EXPECT_EQ(monitor_->debugLogPath(), home_.file(".claude/debug/s1.txt"));

    std::ofstream(home_.file(".claude/debug/s1.txt"), std::ios::app)
        << "x [DEBUG] MCP server \"github\": Successfully connected (transport: stdio) in 80ms\n";
    append(transcript(), toolLine("mcp__github__list", 2));
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().mcpServers[0].statusRaw, "connected");
    EXPECT_EQ(monitor_->state().mcpServers[0].connectionTime, "in 80ms");
    EXPECT_EQ(monitor_->state().mcpServers[0].toolCount, 2);
}

TEST_F(ClaudeSessionMonitorTest, WorkerThreadPublishesOnTheMainLoop) {
    ClaudeSessionMonitor::Options o;
    o.pollInterval = std::chrono::milliseconds(20);
    ClaudeSessionMonitor monitor(o); // real worker, GLib main-loop hand-off
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> publishedElsewhere{0};
    monitor.signalStateChanged().connect([&] {
        if (std::this_thread::get_id() != mainThread)
            ++publishedElsewhere;
    });
    append(transcript(), userLine("hi"));
    monitor.startMonitoring(kProject, std::nullopt);
    auto until = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, FALSE), std::this_thread::yield();
        return done();
    };
    EXPECT_TRUE(until([&] { return monitor.state().messageCount == 1; }));
    append(transcript(), toolLine("Edit", 1));
    EXPECT_TRUE(until([&] { return monitor.state().toolCallCount == 1; }));
    EXPECT_EQ(monitor.state().status, Status::toolCall("Edit"));
    EXPECT_EQ(publishedElsewhere, 0) << "the worker published on its own thread";
}

// Claude Code runs Agent in the background: the main turn ends while the
// subagent still works. The session is not done, and the finished signal
// waits, until the subagent has given its final answer.
TEST_F(ClaudeSessionMonitorTest, BackgroundSubagentHoldsTheTurnOpen) {
    std::vector<vantorel::ClaudeAttention> attention;
    const std::string agent = followWithSubagent(attention);

    append(transcript(), toolLine("Agent", 1));
    append(agent, userLine("dig"));
    append(agent, toolLine("Bash", 2));
    append(transcript(), R"({"type":"system","subtype":"turn_duration","durationMs":900})");
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Agent"));
    EXPECT_TRUE(attention.empty());
    now_ += std::chrono::seconds(30);
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Agent"));

    append(
        agent,
        R"({"type":"assistant","message":{"id":"f","role":"assistant","model":"claude-x","content":[{"type":"text","text":"found it"}]}})");
    monitor_->runPendingWork(); // the answer may still have blocks to come
    EXPECT_TRUE(attention.empty());
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().status, Status::done());
    EXPECT_EQ(attention,
              std::vector<vantorel::ClaudeAttention>{vantorel::ClaudeAttention::Finished});
    monitor_->runPendingWork();
    EXPECT_EQ(attention.size(), 1u);
}

// A background subagent's tool call runs for minutes: its transcript stays
// quiet until the result comes. The subagent is at work all along (its row
// shows the tool, the session is not done) and the turn finishes once, at
// its real end. Once its calls are answered, the quiet limit applies again.
TEST_F(ClaudeSessionMonitorTest, SubagentToolCallRunsHoweverLongItTakes) {
    using vantorel::ClaudeAttention;
    std::vector<ClaudeAttention> attention;
    const std::string agent = followWithSubagent(attention);

    append(transcript(), toolLine("Agent", 1));
    append(agent, userLine("dig"));
    // Two calls in one answer, written as two records; one result comes.
    append(agent, toolLine("Bash", 2));
    append(agent, toolLine("Grep", 2));
    append(agent, R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":"x"}]}})");
    append(transcript(), R"({"type":"system","subtype":"turn_duration","durationMs":900})");
    monitor_->runPendingWork();
    ASSERT_EQ(monitor_->state().subagents.size(), 1u);

    // Ten minutes on the caller's clock and in the file's time stamp.
    for (int minute = 1; minute <= 10; ++minute) {
        now_ += std::chrono::minutes(1);
        setModified(agent, std::chrono::system_clock::now() - std::chrono::minutes(minute));
        monitor_->runPendingWork();
        EXPECT_EQ(monitor_->state().status, Status::toolCall("Agent")) << minute;
        EXPECT_EQ(monitor_->state().subagents[0].status, Status::thinking()) << minute;
    }
    EXPECT_TRUE(attention.empty());

    append(agent, R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":"y"}]}})");
    append(
        agent,
        R"({"type":"assistant","message":{"id":"f","role":"assistant","model":"claude-x","content":[{"type":"text","text":"found it"}]}})");
    monitor_->runPendingWork();
    monitor_->runPendingWork();
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().status, Status::done());
    EXPECT_EQ(attention, std::vector<ClaudeAttention>{ClaudeAttention::Finished});
}

// A debug log that starts after following began is attached; its last line,
// left without a line feed, counts once it stays as it is for a poll.
TEST_F(ClaudeSessionMonitorTest, LateDebugLogAndItsUnendedLastLineAreRead) {
    append(transcript(), userLine("hi"));
    monitor_->startMonitoring(kProject, std::nullopt);
    monitor_->runPendingWork();
    EXPECT_FALSE(monitor_->debugLogPath().has_value());
    monitor_->runPendingWork();

    writeFile(home_.file(".claude/debug/s1.txt"),
              "x [DEBUG] MCP server \"github\": Starting connection\n"
              "x [DEBUG] MCP server \"broken\": Connection failed: spawn npx ENOENT");
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->debugLogPath(), home_.file(".claude/debug/s1.txt"));
    ASSERT_EQ(monitor_->state().mcpServers.size(), 1u);
    EXPECT_EQ(monitor_->state().mcpServers[0].statusRaw, "connecting");
    monitor_->runPendingWork();
    ASSERT_EQ(monitor_->state().mcpServers.size(), 2u);
    EXPECT_EQ(monitor_->state().mcpServers[1].statusRaw,
              "failed:Connection failed: spawn npx ENOENT");
}

// A transcript written anew under its name is read from its start, without
// the figures of what it held before.
TEST_F(ClaudeSessionMonitorTest, RewrittenTranscriptStartsItsFiguresOver) {
    append(transcript(), userLine("one"));
    append(transcript(), toolLine("Read", 1));
    append(transcript(), toolLine("Grep", 2));
    monitor_->startMonitoring(kProject, std::nullopt);
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    std::filesystem::remove(transcript());
    append(transcript(), userLine("again"));
    append(transcript(), toolLine("Edit", 3));
    monitor_->runPendingWork();
    EXPECT_EQ(monitor_->state().toolCallCount, 1);
    EXPECT_EQ(monitor_->state().messageCount, 2);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Edit"));
}

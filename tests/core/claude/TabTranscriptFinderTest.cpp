// Several Claude Code tabs in one folder, each shown its own session: the
// tab's own session id, the CLI's per-process records after "/clear", the
// claims that keep one tab from taking another's transcript, and the
// statuses each tab keeps while another is in front. Fake transcripts and
// process records; real processes stand in for the CLI's.
#include "core/claude/ClaudeProcessRecords.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/claude/TranscriptClaims.h"

#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

using namespace vantorel;
using vantorel::test::TempHome;
using vantorel::test::writeFile;
using Status = ClaudeSessionState::Status;

namespace {

constexpr const char* kA = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kA2 = "aaaaaaaa-0000-4000-8000-000000000002";
constexpr const char* kB = "bbbbbbbb-0000-4000-8000-000000000001";
constexpr const char* kC = "cccccccc-0000-4000-8000-000000000001";

std::string prompt() {
    return R"({"type":"user","message":{"role":"user","content":"go"}})";
}
std::string tool(const std::string& name, const std::string& id) {
    return R"({"type":"assistant","message":{"id":")" + id +
           R"(","role":"assistant","model":"claude-x","content":[{"type":"tool_use","name":")" +
           name + R"(","input":{}}],"usage":{"input_tokens":10,"output_tokens":5}}})";
}
std::string end(const std::string& id) {
    return R"({"type":"assistant","message":{"id":")" + id +
           R"(","role":"assistant","model":"claude-x","stop_reason":"end_turn","content":[{"type":"text","text":"ok"}],"usage":{"input_tokens":1,"output_tokens":1}}})";
}

// A process that stands in for a running CLI: its id is alive while the
// test runs.
class StandIn {
  public:
    StandIn() {
        const char* argv[] = {"sleep", "300", nullptr};
        GError* error = nullptr;
        g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                      nullptr, &pid_, &error);
        if (error)
            g_error_free(error);
    }
    ~StandIn() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int pid() const { return pid_; }

  private:
    GPid pid_ = 0;
};

class TabTranscriptFinderTest : public ::testing::Test {
  protected:
    TabTranscriptFinderTest() {
        ClaudeSessionMonitor::Options o;
        o.manualTicks = true;
        o.post = [](std::function<void()> fn) { fn(); };
        monitor_ = std::make_unique<ClaudeSessionMonitor>(o);
        monitor_->signalStateChanged().connect([this] {
            if (watching_)
                shownPaths_.push_back(monitor_->monitoredPath().value_or(""));
        });
        project_ = home_.file("work/demo");
        std::filesystem::create_directories(project_);
        folder_ = ClaudeProjectLocator::projectFolder(project_);
    }

    std::string path(const std::string& id) const { return folder_ + "/" + id + ".jsonl"; }
    void write(const std::string& id, const std::vector<std::string>& lines) {
        std::filesystem::create_directories(folder_);
        std::ofstream out(path(id), std::ios::app);
        for (const auto& l : lines)
            out << l << "\n";
    }
    // The CLI's record of the process it runs in, rewritten as the CLI does
    // when it moves to another session.
    void record(int pid, const std::string& sessionId, const std::string& procStart = {}) {
        nlohmann::json j{{"pid", pid}, {"sessionId", sessionId}, {"cwd", project_}};
        if (!procStart.empty())
            j["procStart"] = procStart;
        writeFile(home_.file(".claude/sessions/" + std::to_string(pid) + ".json"), j.dump());
    }
    TabTranscriptFinder::Target target(const std::string& tab,
                                       std::optional<std::string> sessionId) const {
        return {tab, project_, std::chrono::system_clock::now(), std::move(sessionId)};
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            monitor_->runPendingWork();
    }

    TempHome home_;
    std::unique_ptr<ClaudeSessionMonitor> monitor_;
    std::string project_, folder_;
    bool watching_ = false;
    std::vector<std::string> shownPaths_;
};

} // namespace

TEST(TabTranscriptFinder, SessionIdOfATabIsItsIdAsTheCliWantsIt) {
    const struct {
        const char* tab;
        std::optional<std::string> id;
    } cases[] = {
        {"0D5E7C1A-3B2F-4C6D-8E9F-A1B2C3D4E5F6", "0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f6"},
        {"0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f6", "0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f6"},
        {"t1", std::nullopt},
        {"0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f", std::nullopt},
        {"0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f6a", std::nullopt},
        {"0d5e7c1a_3b2f-4c6d-8e9f-a1b2c3d4e5f6", std::nullopt},
        {"0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5g6", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabTranscriptFinder::sessionIdForTab(c.tab), c.id) << c.tab;
}

TEST(TranscriptClaims, ATranscriptHasOneHolder) {
    TranscriptClaims claims;
    using P = TranscriptClaims::Proof;
    EXPECT_TRUE(claims.claim("x", "A", P::guessed));
    EXPECT_FALSE(claims.claim("x", "B", P::guessed)); // held stays held
    EXPECT_TRUE(claims.claim("x", "A", P::proven));
    EXPECT_FALSE(claims.claim("x", "B", P::proven)); // proven against proven: first stays
    EXPECT_TRUE(claims.claim("y", "C", P::guessed));
    EXPECT_TRUE(claims.claim("y", "B", P::proven)); // the CLI's word beats a guess
    EXPECT_EQ(claims.holder("y"), "B");
    EXPECT_TRUE(claims.heldByOther("x", "B"));
    EXPECT_FALSE(claims.heldByOther("x", "A"));
    claims.releaseTab("A");
    EXPECT_EQ(claims.holder("x"), std::nullopt);
    EXPECT_EQ(claims.holder("y"), "B");
}

TEST(ClaudeProcessRecords, RecordsOfEndedOrReplacedProcessesAreLeftOut) {
    TempHome home;
    StandIn live;
    ASSERT_GT(live.pid(), 0);
    int ended = 0;
    {
        StandIn gone;
        ended = gone.pid();
    }
    auto put = [&](int pid, const std::string& session, const std::string& extra = {}) {
        writeFile(home.file(".claude/sessions/" + std::to_string(pid) + ".json"),
                  R"({"pid":)" + std::to_string(pid) + R"(,"sessionId":")" + session +
                      R"(","cwd":"/w")" + extra + "}");
    };
    put(live.pid(), "live");
    put(ended, "ended");
    // Same process id, but a process started at another time: not the CLI.
    put(static_cast<int>(::getpid()), "reused", R"(,"procStart":"1")");
    writeFile(home.file(".claude/sessions/broken.json"), "{not json");
    const auto records = ClaudeProcessRecords::running();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, live.pid());
    EXPECT_EQ(records[0].sessionId, "live");
    EXPECT_EQ(records[0].cwd, "/w");
}

// Two Claude Code tabs in one folder, activated in turn while both work:
// each shows its own transcript only, the panel never shows the other's
// for a moment, and switching back shows the tab's figures at once.
TEST_F(TabTranscriptFinderTest, TwoTabsInOneFolderEachShowTheirOwnSession) {
    write(kA, {prompt(), tool("Bash", "a1")});
    monitor_->followTab(target("A", kA));
    tick();
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));
    EXPECT_EQ(monitor_->state().toolCallCount, 1);

    // B starts after A and writes more and later: A's panel stays A's.
    write(kB, {prompt(), tool("Read", "b1"), tool("Grep", "b2"), tool("Edit", "b3")});
    tick(3);
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));
    EXPECT_EQ(monitor_->state().toolCallCount, 1);

    // A tab never followed has nothing to show until its transcript is read.
    monitor_->followTab(target("B", kB));
    tick();
    watching_ = true;
    EXPECT_EQ(monitor_->monitoredPath(), path(kB));
    EXPECT_EQ(monitor_->state().toolCallCount, 3);
    EXPECT_EQ(monitor_->state().status, Status::toolCall("Edit"));

    // A works in the background: B's panel does not move; A's status does.
    write(kA, {tool("Write", "a2")});
    tick(2);
    EXPECT_EQ(monitor_->state().toolCallCount, 3);
    EXPECT_EQ(monitor_->tabStatus("A"), Status::toolCall("Write"));
    EXPECT_EQ(monitor_->tabStatus("B"), Status::toolCall("Edit"));

    // Back to A: its figures at once, before any tick, with the background
    // writes in.
    const int signalsBefore = static_cast<int>(shownPaths_.size());
    monitor_->followTab(target("A", kA));
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    EXPECT_TRUE(monitor_->isMonitoring());
    tick(2);
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    // One change of what is shown: B's straight to A's.
    EXPECT_EQ(static_cast<int>(shownPaths_.size()), signalsBefore + 1);
    // B finishes while A is in front: B's row says so.
    write(kB, {end("b4")});
    tick(2);
    EXPECT_EQ(monitor_->tabStatus("B"), Status::done());
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    for (const auto& shown : shownPaths_)
        EXPECT_TRUE(shown == path(kA) || shown == path(kB)) << shown;
}

// "/clear" in tab A: its CLI moves to a new session, as its process record
// says; A follows the new transcript, B (in front or not) never takes it,
// and a tab without an id of its own never takes a transcript A or B holds.
TEST_F(TabTranscriptFinderTest, ClearInOneTabStaysWithThatTab) {
    StandIn cliA, cliB;
    ASSERT_GT(cliA.pid(), 0);
    ASSERT_GT(cliB.pid(), 0);
    record(cliA.pid(), kA);
    record(cliB.pid(), kB);
    write(kA, {prompt(), tool("Bash", "a1")});
    write(kB, {prompt(), tool("Read", "b1")});
    monitor_->followTab(target("B", kB));
    tick();
    monitor_->followTab(target("A", kA));
    tick();
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));

    // A's /clear, with B in front: the newer transcript belongs to A.
    monitor_->followTab(target("B", kB));
    tick();
    record(cliA.pid(), kA2);
    write(kA2, {prompt()});
    write(kB, {tool("Grep", "b2")});
    tick(2);
    EXPECT_EQ(monitor_->monitoredPath(), path(kB));
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
    EXPECT_EQ(monitor_->tabStatus("A"), Status::thinking());

    monitor_->followTab(target("A", kA));
    EXPECT_EQ(monitor_->monitoredPath(), path(kA2));
    EXPECT_EQ(monitor_->state().toolCallCount, 0);
    write(kA2, {tool("Edit", "a3")});
    tick(2);
    EXPECT_EQ(monitor_->state().toolCallCount, 1);

    // Claude Code started by hand in a terminal tab: the newest transcript
    // nobody holds, never A's or B's, however recently they were written.
    write(kC, {prompt(), tool("LS", "c1")});
    write(kA2, {tool("Edit", "a4")});
    monitor_->followTab(target("T", std::nullopt));
    tick();
    EXPECT_EQ(monitor_->monitoredPath(), path(kC));
    EXPECT_EQ(monitor_->state().toolCallCount, 1);
    // A's old transcript stays A's as well.
    write(kA, {tool("Bash", "a5")});
    tick(6);
    EXPECT_EQ(monitor_->monitoredPath(), path(kC));

    // The hand-started CLI's process names the session taken: its "/clear"
    // is followed from then on, by the process and not by time.
    StandIn cliC;
    record(cliC.pid(), kC);
    tick();
    const std::string kC2 = "cccccccc-0000-4000-8000-000000000002";
    record(cliC.pid(), kC2);
    write(kC2, {prompt()});
    // Begun later by a CLI no tab follows: newer, but not T's.
    write("dddddddd-0000-4000-8000-000000000001", {prompt(), tool("LS", "d1")});
    write(kC, {tool("Read", "c2")});
    tick(4);
    EXPECT_EQ(monitor_->monitoredPath(), path(kC2));
    EXPECT_EQ(monitor_->state().toolCallCount, 0);
}

// A closed tab's transcripts are free: Claude Code resumed in another tab
// ("claude --resume" by hand) may then be followed there.
TEST_F(TabTranscriptFinderTest, ClosedTabFreesItsTranscripts) {
    write(kA, {prompt(), tool("Bash", "a1")});
    monitor_->followTab(target("A", kA));
    tick();
    monitor_->followTab(target("T", std::nullopt));
    tick(2);
    EXPECT_TRUE(monitor_->isWaitingForSession());
    monitor_->forgetTab("A");
    EXPECT_EQ(monitor_->tabStatus("A"), std::nullopt);
    write(kA, {tool("Read", "a2")});
    tick(4);
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
}

// The MCP servers a finished session's tool calls name are listed when it
// is attached, and still after switching to another tab and back.
TEST_F(TabTranscriptFinderTest, ServersSeenBeforeAttachingStay) {
    write(kA, {prompt(), tool("mcp__every-thing__echo", "a1"), end("a2")});
    write(kB, {prompt()});
    auto servers = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& s : monitor_->state().mcpServers)
            out.emplace_back(s.name, s.toolCount);
        return out;
    };
    const std::vector<std::pair<std::string, int>> everything{{"every-thing", 1}};
    monitor_->followTab(target("A", kA));
    tick();
    EXPECT_EQ(servers(), everything);
    monitor_->followTab(target("B", kB));
    tick();
    EXPECT_TRUE(servers().empty());
    monitor_->followTab(target("A", kA));
    EXPECT_EQ(servers(), everything);
    tick(2);
    EXPECT_EQ(servers(), everything);
    // Read afresh (the tab was closed and its session resumed elsewhere).
    monitor_->forgetTab("A");
    monitor_->followTab(target("A2", kA));
    tick();
    EXPECT_EQ(monitor_->monitoredPath(), path(kA));
    EXPECT_EQ(servers(), everything);
}

// The tab in front closes: the tabs left behind are still read, and the
// closed tab never claims its transcripts again.
TEST_F(TabTranscriptFinderTest, ClosingTheTabInFrontLeavesTheOthersRead) {
    write(kA, {prompt(), tool("Bash", "a1")});
    write(kB, {prompt(), tool("Read", "b1")});
    monitor_->followTab(target("A", kA));
    tick();
    monitor_->followTab(target("B", kB));
    tick();
    monitor_->forgetTab("B");
    EXPECT_FALSE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->state().toolCallCount, 1); // the last state stays in view
    write(kA, {end("a2")});
    tick(2);
    EXPECT_EQ(monitor_->tabStatus("A"), Status::done());
    EXPECT_EQ(monitor_->tabStatus("B"), std::nullopt);
    // B's transcript is free for a tab where Claude Code was started by hand.
    write(kB, {tool("Grep", "b2")});
    monitor_->followTab(target("T", std::nullopt));
    tick(5);
    EXPECT_EQ(monitor_->monitoredPath(), path(kB));
    EXPECT_EQ(monitor_->state().toolCallCount, 2);
}

// A transcript taken by time alone goes to the tab whose CLI the session id
// names; the tab that guessed looks again and takes the next one nobody holds.
TEST_F(TabTranscriptFinderTest, GuessedTranscriptGoesToItsOwnTab) {
    auto claims = std::make_shared<TranscriptClaims>();
    write(kC, {prompt()});
    write(kB, {prompt()});
    // A folder changed long ago: nothing makes the finder list it again.
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder_.c_str(), hourAgo, 0), 0);
    TabTranscriptFinder byHand(target("T", std::nullopt), claims);
    EXPECT_EQ(byHand.find(), path(kB));
    TabTranscriptFinder bravo(target("B", kB), claims);
    EXPECT_EQ(bravo.find(), path(kB));
    EXPECT_EQ(claims->holder(path(kB)), "B");
    EXPECT_EQ(byHand.find(), path(kC));
    EXPECT_EQ(claims->holder(path(kC)), "T");
}

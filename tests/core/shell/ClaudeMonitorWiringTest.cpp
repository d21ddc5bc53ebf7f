// The window's Claude wiring: which tab starts following, the MCP status
// bridge into the registry and the badge when Claude Code stops working.
#include "core/shell/ClaudeMonitorWiring.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "core/claude/TabTranscriptFinder.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/shell/DockBadgeRule.h"
#include "core/shell/MCPStatusBridge.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vantorel;

namespace {

std::string assistantTool(const std::string& tool, int n) {
    return R"({"type":"assistant","message":{"id":"m)" + std::to_string(n) +
           R"(","role":"assistant","model":"claude-x","content":[{"type":"tool_use","name":")" +
           tool + R"(","input":{}}],"usage":{"input_tokens":10,"output_tokens":5}}})";
}
std::string assistantEnd(int n) {
    return R"({"type":"assistant","message":{"id":"e)" + std::to_string(n) +
           R"(","role":"assistant","model":"claude-x","stop_reason":"end_turn","content":[{"type":"text","text":"ok"}],"usage":{"input_tokens":1,"output_tokens":1}}})";
}
std::string userPrompt() {
    return R"({"type":"user","message":{"role":"user","content":"go on"}})";
}
std::string turnDuration() {
    return R"({"type":"system","subtype":"turn_duration","durationMs":150})";
}

class ClaudeMonitorWiringTest : public ::testing::Test {
  protected:
    ClaudeMonitorWiringTest() {
        ClaudeSessionMonitor::Options o;
        o.manualTicks = true;
        o.clock = [] { return std::chrono::system_clock::now(); };
        o.post = [](std::function<void()> fn) { fn(); };
        monitor_ = std::make_unique<ClaudeSessionMonitor>(o);
        wiring_ = std::make_unique<ClaudeMonitorWiring>(*monitor_, registry_);
        wiring_->signalBadge().connect([this](DockBadge b) { badges_.push_back(b); });
        project_ = home_.file("work/demo-app");
        std::filesystem::create_directories(project_);
        session_.workingDirectory = project_;
        transcript_ = transcriptOf(project_, "s1");
    }

    static std::string transcriptOf(const std::string& folder, const std::string& id) {
        return ClaudeProjectLocator::projectFolder(folder) + "/" + id + ".jsonl";
    }
    // A Claude Code tab starts the CLI with a session id of its own.
    std::string ownTranscript(const SessionTab& tab) const {
        return transcriptOf(project_, *TabTranscriptFinder::sessionIdForTab(tab.id));
    }
    // Writes the lines, then runs one tick: all of them are read in it.
    void append(const std::vector<std::string>& lines, const std::string& path = {}) {
        const std::string& to = path.empty() ? transcript_ : path;
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::ofstream out(to, std::ios::app);
        for (const auto& line : lines)
            out << line << "\n";
        out.close();
        monitor_->runPendingWork();
    }
    void append(const std::string& line) { append(std::vector<std::string>{line}); }
    const MCPServerEntry* entry(const std::string& name) const {
        for (const auto& e : registry_.servers())
            if (e.name == name)
                return &e;
        return nullptr;
    }

    test::TempHome home_;
    MCPServerRegistry registry_;
    std::unique_ptr<ClaudeSessionMonitor> monitor_;
    std::unique_ptr<ClaudeMonitorWiring> wiring_;
    TerminalSession session_;
    std::string project_;
    std::string transcript_;
    std::vector<DockBadge> badges_;
};

} // namespace

TEST_F(ClaudeMonitorWiringTest, ActiveClaudeTabIsFollowed) {
    SessionTab terminal(TabKind::terminal());
    wiring_->updateClaudeMonitor(&session_, &terminal);
    wiring_->updateClaudeMonitor(nullptr, nullptr);
    EXPECT_FALSE(monitor_->isMonitoring() || monitor_->isWaitingForSession());

    // States found before (by discovery) are not wiped when following starts.
    const std::string elsewhere = home_.file("work/elsewhere");
    std::filesystem::create_directories(elsewhere);
    registry_.setProjectDirectory(elsewhere);
    registry_.updateServerStatus("github", MCPStatus::connected(), std::nullopt, std::nullopt);
    EXPECT_FALSE(registry_.isRefreshing());
    // Claude Code detected in a terminal tab counts like a Claude Code tab,
    // in the folder its shell reported.
    terminal.isClaudeDetected = true;
    wiring_->updateClaudeMonitor(&session_, &terminal, elsewhere);
    EXPECT_TRUE(monitor_->isWaitingForSession());
    EXPECT_TRUE(registry_.isRefreshing()); // discovery runs again for the tab's folder
    ASSERT_NE(entry("github"), nullptr);
    EXPECT_EQ(entry("github")->status, MCPStatus::connected());

    append({userPrompt()}, transcriptOf(elsewhere, "t1"));
    ASSERT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->monitoredPath(), transcriptOf(elsewhere, "t1"));
    append({assistantTool("Read", 1)}, transcriptOf(elsewhere, "t1"));
    EXPECT_EQ(monitor_->state().toolCallCount, 1);

    // Another Claude tab becomes active: its session shows from now on,
    // without a figure of the last one, in the folder its shell starts in.
    SessionTab claude(TabKind::claudeCode());
    claude.initialWorkingDirectory = project_;
    transcript_ = ownTranscript(claude);
    wiring_->updateClaudeMonitor(&session_, &claude);
    EXPECT_TRUE(monitor_->isWaitingForSession());
    EXPECT_EQ(monitor_->state().toolCallCount, 0);
    EXPECT_TRUE(monitor_->state().currentModel.empty());
    append(userPrompt());
    EXPECT_EQ(monitor_->monitoredPath(), transcript_);

    // A terminal tab becoming active changes nothing; the same Claude tab
    // again does not start over.
    SessionTab plain(TabKind::terminal());
    wiring_->updateClaudeMonitor(&session_, &plain);
    wiring_->updateClaudeMonitor(&session_, &claude);
    EXPECT_EQ(monitor_->monitoredPath(), transcript_);
    EXPECT_EQ(monitor_->state().messageCount, 1);
}

TEST_F(ClaudeMonitorWiringTest, ClaudeFolderIsWhereTheShellStarts) {
    SessionTab claude(TabKind::claudeCode());
    EXPECT_EQ(ClaudeMonitorWiring::claudeFolder(session_, claude, std::nullopt), project_);
    const std::string sub = home_.file("work/demo-app/sub");
    std::filesystem::create_directories(sub);
    claude.initialWorkingDirectory = sub;
    // A Claude Code tab's shell starts in its initial folder, whatever it reported since.
    EXPECT_EQ(ClaudeMonitorWiring::claudeFolder(session_, claude, project_), sub);
    // A folder that is gone: the shell starts at home.
    claude.initialWorkingDirectory = home_.file("work/gone");
    EXPECT_EQ(ClaudeMonitorWiring::claudeFolder(session_, claude, std::nullopt), home_.path());
}

// The badge follows what the records read in one tick say, however quickly
// the turn went: no working label has to be published first.
TEST_F(ClaudeMonitorWiringTest, BridgesMCPStatesAndBadgesFromTheRecordsOfATick) {
    SessionTab claude(TabKind::claudeCode());
    claude.initialWorkingDirectory = project_;
    transcript_ = ownTranscript(claude);
    append(userPrompt());
    wiring_->updateClaudeMonitor(&session_, &claude);
    monitor_->runPendingWork();
    EXPECT_TRUE(badges_.empty()); // the history asks for nothing

    append(assistantTool("mcp__github__search_issues", 1));
    ASSERT_NE(entry("github"), nullptr);
    EXPECT_EQ(entry("github")->status, MCPStatus::connected());
    EXPECT_TRUE(badges_.empty());

    // A question asked within the tick that also read the prompt.
    append({turnDuration()});
    badges_.clear();
    append({userPrompt(), assistantTool("AskUserQuestion", 2)});
    EXPECT_EQ(badges_, std::vector<DockBadge>{DockBadge::question});
    EXPECT_EQ(monitor_->state().status, ClaudeSessionState::Status::waitingForInput());

    // A whole turn within one tick: prompt, answer, end: one check mark,
    // and the records that close the same turn later add none.
    badges_.clear();
    append({userPrompt(), assistantTool("Read", 3), assistantEnd(4)});
    EXPECT_EQ(badges_, std::vector<DockBadge>{DockBadge::done});
    append({turnDuration()});
    append({turnDuration()});
    EXPECT_EQ(badges_, std::vector<DockBadge>{DockBadge::done});
    // Asked and answered within the tick, then finished: only the check mark.
    badges_.clear();
    append(
        {userPrompt(), assistantTool("AskUserQuestion", 5),
         R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"x","content":"yes"}]}})",
         assistantEnd(6)});
    EXPECT_EQ(badges_, std::vector<DockBadge>{DockBadge::done});
}

TEST(DockBadgeRuleTest, AttentionPicksTheBadge) {
    EXPECT_EQ(DockBadgeRule::badgeFor(ClaudeAttention::Question), DockBadge::question);
    EXPECT_EQ(DockBadgeRule::badgeFor(ClaudeAttention::Finished), DockBadge::done);
    EXPECT_EQ(DockBadgeRule::badgeFor(ClaudeAttention::None), std::nullopt);
    EXPECT_STREQ(DockBadgeRule::text(DockBadge::question), "?");
    EXPECT_STREQ(DockBadgeRule::text(DockBadge::done), "\u2713");
}

TEST(MCPStatusBridgeTest, StatusTextsMapToRegistryStatuses) {
    const struct {
        const char* text;
        MCPStatus status;
    } cases[] = {
        {"connected", MCPStatus::connected()},
        {"connecting", MCPStatus::connecting()},
        {"needsAuth", MCPStatus::needsAuth()},
        {"NeedsAuth", MCPStatus::unknown()},
        {"Connected", MCPStatus::unknown()},
        {"", MCPStatus::unknown()},
        {"failed:spawn ENOENT", MCPStatus::failed("spawn ENOENT")},
        {"failed", MCPStatus::failed("failed")},
        // The reason is kept whole: only the leading word comes off.
        {"failed:a failed:b", MCPStatus::failed("a failed:b")},
        {"failed:Connection failed: spawn npx ENOENT",
         MCPStatus::failed("Connection failed: spawn npx ENOENT")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPStatusBridge::statusFromText(c.text), c.status) << c.text;
}

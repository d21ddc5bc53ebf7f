// The window's Claude wiring: which tab starts following, the MCP status
// bridge into the registry and the badge when Claude Code stops working.
#include "core/shell/ClaudeMonitorWiring.h"
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/shell/DockBadgeRule.h"
#include "core/shell/MCPStatusBridge.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vantorel;

namespace {

constexpr const char* kProject = "/work/demo-app";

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
        session_.workingDirectory = kProject;
        transcript_ = ClaudeProjectLocator::projectFolder(kProject) + "/s1.jsonl";
    }

    void append(const std::string& line) {
        std::filesystem::create_directories(std::filesystem::path(transcript_).parent_path());
        std::ofstream(transcript_, std::ios::app) << line << "\n";
        monitor_->runPendingWork();
    }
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
    std::string transcript_;
    std::vector<DockBadge> badges_;
};

} // namespace

TEST_F(ClaudeMonitorWiringTest, FirstActiveClaudeTabIsFollowedForGood) {
    SessionTab terminal(TabKind::terminal());
    wiring_->updateClaudeMonitor(&session_, &terminal);
    wiring_->updateClaudeMonitor(nullptr, nullptr);
    EXPECT_FALSE(monitor_->isMonitoring() || monitor_->isWaitingForSession());

    // A status the last session left behind is cleared before following starts.
    registry_.updateServerStatus("github", MCPStatus::connected(), std::nullopt, std::nullopt);
    // Claude Code detected in a terminal tab counts like a Claude Code tab.
    terminal.isClaudeDetected = true;
    wiring_->updateClaudeMonitor(&session_, &terminal);
    EXPECT_TRUE(monitor_->isWaitingForSession());
    ASSERT_NE(entry("github"), nullptr);
    EXPECT_EQ(entry("github")->status, MCPStatus::unknown());

    append(userPrompt());
    ASSERT_TRUE(monitor_->isMonitoring());
    EXPECT_EQ(monitor_->monitoredPath(), transcript_);

    // Another Claude tab elsewhere leaves the followed session alone.
    TerminalSession other;
    other.workingDirectory = "/work/other";
    SessionTab claude(TabKind::claudeCode());
    wiring_->updateClaudeMonitor(&other, &claude);
    EXPECT_EQ(monitor_->monitoredPath(), transcript_);
}

TEST_F(ClaudeMonitorWiringTest, BridgesMCPStatesAndBadgesStops) {
    SessionTab claude(TabKind::claudeCode());
    append(userPrompt());
    wiring_->updateClaudeMonitor(&session_, &claude);
    monitor_->runPendingWork();

    append(assistantTool("mcp__github__search_issues", 1));
    ASSERT_NE(entry("github"), nullptr);
    EXPECT_EQ(entry("github")->status, MCPStatus::connected());
    EXPECT_TRUE(badges_.empty());

    // "Tool: ..." then "Question": a question mark.
    append(assistantTool("AskUserQuestion", 2));
    EXPECT_EQ(badges_, std::vector<DockBadge>{DockBadge::question});
    // "Question" then "Done": Claude Code was not working, nothing new.
    append(assistantEnd(3));
    EXPECT_EQ(badges_.size(), 1u);
    // "Thinking..." then "Done": the check mark.
    append(userPrompt());
    append(assistantEnd(4));
    EXPECT_EQ(badges_, (std::vector<DockBadge>{DockBadge::question, DockBadge::done}));
}

TEST(DockBadgeRuleTest, OnlyAStopAfterWorkSetsTheBadge) {
    const struct {
        const char* from;
        const char* to;
        std::optional<DockBadge> badge;
    } cases[] = {
        {"Tool: Bash", "Question", DockBadge::question},
        {"Writing...", "Done", DockBadge::done},
        {"Thinking...", "Idle", DockBadge::done},
        {"Idle", "Done", std::nullopt},
        {"Question", "Done", std::nullopt},
        {"Thinking...", "Tool: Read", std::nullopt},
        {"Tool: Read", "Writing...", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DockBadgeRule::badgeFor(c.from, c.to), c.badge) << c.from << " -> " << c.to;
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
        {"failed:a failed:b", MCPStatus::failed("a b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPStatusBridge::statusFromText(c.text), c.status) << c.text;
}

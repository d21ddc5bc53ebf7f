// Session state value: derived figures, labels and the activity window.
#include "core/claude/ClaudeSessionState.h"

#include <gtest/gtest.h>

#include <limits>

using vantorel::ClaudeSessionState;
using Status = ClaudeSessionState::Status;

// A default-built state has the idle status, no model, no lists and zero for each derived figure.
TEST(ClaudeSessionStateTest, FreshStateIsIdleAndEmpty) {
    ClaudeSessionState s;
    EXPECT_EQ(s.status, Status::idle());
    EXPECT_EQ(s.totalTokens(), 0);
    EXPECT_EQ(s.contextUsagePercent(), 0.0);
    EXPECT_EQ(s.contextPercent(), 0);
    EXPECT_TRUE(s.currentModel.empty());
    EXPECT_TRUE(s.subagents.empty() && s.recentActivities.empty() && s.mcpServers.empty());
}

TEST(ClaudeSessionStateTest, TotalsAndContextFill) {
    ClaudeSessionState s;
    // totalTokens adds input, output and cache-read tokens: 250,000 + 10,000 + 50,000 = 310,000.
    s.inputTokens = 250'000;
    s.outputTokens = 10'000;
    s.cacheReadTokens = 50'000;
    EXPECT_EQ(s.totalTokens(), 310'000);

    struct Case {
        int64_t context;
        int percent;
        double fraction;
    } cases[] = {{290'000, 29, 0.29},
                 {300'000, 30, 0.3},
                 {999'999, 99, 0.999999},
                 {1'100'000, 100, 1.0},
                 {570'000, 57, 0.57}};
    // The same state is reused and the model stays empty, so each context here is over 200,000 and
    // the 1M window applies. 290,000 gives 0.29 and 29. 999,999 gives 99 because the percent is
    // cut down, not rounded. 1,100,000 is capped at 1.0 and 100. contextUsagePercent returns the
    // fraction, not a percent.
    for (const auto& c : cases) {
        s.contextTokens = c.context;
        EXPECT_EQ(s.contextPercent(), c.percent) << c.context;
        EXPECT_DOUBLE_EQ(s.contextUsagePercent(), c.fraction) << c.context;
    }
}

// The window is the model's: 200K unless the model id or the context itself
// shows the 1M window.
TEST(ClaudeSessionStateTest, ContextWindowFollowsTheModel) {
    // Exactly 200,000 still fits the 200K window and gives 100, while one token more switches to
    // the 1M window and gives 20. The "[1m]" suffix picks 1M on its own, so 180,000 gives 18.
    // 57,999 over 200,000 is 28.9995%, cut to 28.
    struct Case {
        const char* model;
        int64_t context;
        int64_t window;
        int percent;
    } cases[] = {
        {"claude-sonnet-4-5", 180'000, 200'000, 90},
        {"claude-sonnet-4-5", 200'000, 200'000, 100},
        {"claude-sonnet-4-5", 200'001, 1'000'000, 20},
        {"claude-sonnet-4-5[1m]", 180'000, 1'000'000, 18},
        {"", 0, 200'000, 0},
        {"", 57'999, 200'000, 28},
    };
    for (const auto& c : cases) {
        // A fresh state per case, so no model or context carries over from the previous one.
        ClaudeSessionState s;
        s.currentModel = c.model;
        s.contextTokens = c.context;
        EXPECT_EQ(s.contextWindowTokens(), c.window) << c.model << " " << c.context;
        EXPECT_EQ(s.contextPercent(), c.percent) << c.model << " " << c.context;
    }
}

TEST(ClaudeSessionStateTest, SumsSaturateInsteadOfWrapping) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // kMax - 1 + 5 would wrap to a negative value and instead yields kMax. totalTokens clamps the
    // same way, so two maximal counts still total kMax.
    EXPECT_EQ(vantorel::saturatingAdd(kMax - 1, 5), kMax);
    ClaudeSessionState s;
    s.inputTokens = kMax;
    s.outputTokens = kMax;
    EXPECT_EQ(s.totalTokens(), kMax);
}

// Only thinking, tool calls and writing count as active. A tool call's label carries its tool name
// even when that is empty, which leaves "Tool: " with its trailing space, while its short label is
// "Working" either way.
TEST(ClaudeSessionStateTest, StatusLabels) {
    struct Case {
        Status status;
        const char* label;
        const char* shortLabel;
        bool active;
    } cases[] = {
        {Status::idle(), "Idle", "Idle", false},
        {Status::thinking(), "Thinking...", "Thinking", true},
        {Status::toolCall("Read"), "Tool: Read", "Working", true},
        {Status::toolCall(""), "Tool: ", "Working", true},
        {Status::writing(), "Writing...", "Writing", true},
        {Status::waitingForInput(), "Question", "Question", false},
        {Status::done(), "Done", "Done", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.label(), c.label);
        EXPECT_EQ(c.status.shortLabel(), c.shortLabel);
        EXPECT_EQ(c.status.isActive(), c.active) << c.label;
    }
    // Status equality compares the tool name, not only the kind of status.
    EXPECT_NE(Status::toolCall("Read"), Status::toolCall("Bash"));
}

TEST(ClaudeSessionStateTest, SubagentsDifferingOnlyInLastActivityAreNotEqual) {
    // b is a copy whose lastActivity is one second later, so equality has to compare that field
    // too.
    ClaudeSessionState::SubagentInfo a{"agent-1", "Explore", "p", Status::thinking(), 1, 2, {}};
    auto b = a;
    b.lastActivity += std::chrono::seconds(1);
    EXPECT_NE(a, b);
}

TEST(ClaudeSessionStateTest, ThirteenthActivityDropsTheOldest) {
    ClaudeSessionState s;
    // Thirteen appends go into a window of twelve, so label0 is dropped, label1 comes first and
    // label12 last.
    for (int i = 0; i < 13; ++i)
        s.appendActivity("i", "label" + std::to_string(i), "");
    ASSERT_EQ(s.recentActivities.size(), 12u);
    EXPECT_EQ(s.recentActivities.front().label, "label1");
    EXPECT_EQ(s.recentActivities.back().label, "label12");
    // Each appended activity gets its own id, 36 characters long.
    EXPECT_NE(s.recentActivities[0].id, s.recentActivities[1].id);
    EXPECT_EQ(s.recentActivities[0].id.size(), 36u);
}

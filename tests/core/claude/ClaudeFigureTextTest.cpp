// Texts of the session's figures and what the information panel and the
// compact status derive from a session state.
#include "core/claude/ClaudeFigureFormat.h"
#include "core/claude/ClaudeInfoIslandModel.h"
#include "core/claude/CompactClaudeStatusModel.h"

#include <gtest/gtest.h>

using vantorel::ClaudeFigureFormat;
using vantorel::ClaudeInfoIslandModel;
using vantorel::ClaudeSessionState;
using vantorel::CompactClaudeStatusModel;

namespace {

// Sets input tokens equal to the context so that a tip's "tokens used" figure is context plus
// output: for example, 310,000 context and 5,000 output read as "315.0K tokens used".
ClaudeSessionState withContext(int64_t contextTokens, int64_t output = 0) {
    ClaudeSessionState s;
    s.contextTokens = contextTokens;
    s.inputTokens = contextTokens;
    s.outputTokens = output;
    return s;
}

// Keeps the order that sections() returns, so the comparisons below check both which sections
// appear and where.
std::vector<std::string> sectionKeys(const ClaudeSessionState& s) {
    std::vector<std::string> keys;
    for (const auto& section : ClaudeInfoIslandModel::sections(s))
        keys.push_back(section.key);
    return keys;
}

} // namespace

// The full form keeps one decimal and stays in K until 1,000,000, as 999,999 gives "1000.0K". The
// compact form rounds to a whole number, and the cases show halves going to the even neighbour:
// 1,500 gives "2K" but 2,500 also gives "2K".
TEST(ClaudeFigureFormatTest, NumbersInBothLengths) {
    const struct {
        int64_t n;
        const char* full;
        const char* compact;
    } cases[] = {
        {-5, "-5", "-5"},
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1.0K", "1K"},
        {1499, "1.5K", "1K"},
        {1500, "1.5K", "2K"},
        {2500, "2.5K", "2K"},
        {12'345, "12.3K", "12K"},
        {999'499, "999.5K", "999K"},
        {999'500, "999.5K", "1000K"},
        {999'999, "1000.0K", "1000K"},
        {1'000'000, "1.0M", "1M"},
        {2'500'000, "2.5M", "2M"},
        {123'456'789, "123.5M", "123M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClaudeFigureFormat::formatNumber(c.n), c.full) << c.n;
        // Streaming c.n into the failure message names the case that failed.
        EXPECT_EQ(ClaudeFigureFormat::formatCompact(c.n), c.compact) << c.n;
    }
}

// Below 3,660 seconds the text is minutes and seconds, so a full hour still reads "60m 0s". From
// 3,660 it is hours and minutes, with no day unit: 90,000 seconds is "25h 0m". Negative input is
// shown as zero.
TEST(ClaudeFigureFormatTest, DurationSwitchesToHoursAt61Minutes) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {-30, "0m 0s"},    {42, "0m 42s"},  {3599, "59m 59s"},  {3600, "60m 0s"},
        {3659, "60m 59s"}, {3660, "1h 1m"}, {90'000, "25h 0m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeFigureFormat::sessionDuration(c.seconds), c.text) << c.seconds;
}

TEST(ClaudeFigureFormatTest, ModelLosesEveryClaudePrefix) {
    EXPECT_EQ(ClaudeFigureFormat::formatModel("claude-sonnet-4-5"), "sonnet-4-5");
    EXPECT_EQ(ClaudeFigureFormat::formatModel("claude-opus-4-1"), "opus-4-1");
    // Every "claude-" is removed wherever it stands, not just a leading one, and empty input stays
    // empty.
    EXPECT_EQ(ClaudeFigureFormat::formatModel("x-claude-y-claude-"), "x-y-");
    EXPECT_EQ(ClaudeFigureFormat::formatModel(""), "");
}

TEST(ClaudeInfoIslandModelTest, SectionsAppearWithTheirLists) {
    ClaudeSessionState s;
    // An empty state still yields the three fixed sections, and the activity badge counts zero
    // entries.
    EXPECT_EQ(sectionKeys(s), (std::vector<std::string>{"status", "tokens", "activity"}));
    EXPECT_EQ(ClaudeInfoIslandModel::sections(s)[2].badge, 0);

    // Fourteen activities go in, but the badge below reads 12, so the state keeps only the newest
    // twelve.
    for (int i = 0; i < 14; ++i)
        s.appendActivity("🔧", "Tool " + std::to_string(i), "");
    s.subagents.push_back({});
    s.mcpServers.push_back(ClaudeSessionState::MCPServerInfo::make("github", 3, true, "connected"));
    // With 310,000 tokens the context is past the 200K window and reaches the 31% mark of the 1M
    // window, which is what makes the tips section appear.
    s.contextTokens = 310'000;
    const auto sections = ClaudeInfoIslandModel::sections(s);
    EXPECT_EQ(sectionKeys(s), (std::vector<std::string>{"status", "tokens", "activity", "subagents",
                                                        "mcp", "tips"}));
    EXPECT_EQ(sections[2].badge, 12); // every kept activity, not only the shown six
    EXPECT_EQ(sections[3].badge, 1);
    EXPECT_EQ(sections[4].badge, 1);

    // The newest activity comes first: of the kept Tool 2 to Tool 13, the six shown run from Tool
    // 13 down to Tool 8.
    const auto shown = ClaudeInfoIslandModel::shownActivities(s);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front().label, "Tool 13");
    EXPECT_EQ(shown.back().label, "Tool 8");
}

// Tips start at 31% of the window: 62,000 of 200K, or 310,000 of 1M. At 61% (122,000, or 610,000)
// the tip becomes a warning. The bar turns amber above 60%, so 600,001 is amber with no warning,
// and the fill is capped at 100%.
TEST(ClaudeInfoIslandModelTest, ContextTipAndBar) {
    const struct {
        int64_t context;
        int64_t output;
        bool tips;
        const char* tip;
        bool warning;
        bool amber;
        const char* under;
    } cases[] = {
        {0, 0, false, "", false, false, "0 / 200K context"},
        // Within the standard window the fill is measured against 200K.
        {61'999, 0, false, "", false, false, "62.0K / 200K context"},
        {62'000, 0, true, "62.0K tokens used", false, false, "62.0K / 200K context"},
        {122'000, 0, true, "Context 61% full \u2014 use /compact", true, true,
         "122.0K / 200K context"},
        {200'000, 0, true, "Context 100% full \u2014 use /compact", true, true,
         "200.0K / 200K context"},
        // Past 200K the session evidently has the large window.
        {200'001, 0, false, "", false, false, "200.0K / 1M context"},
        {309'999, 0, false, "", false, false, "310.0K / 1M context"},
        {310'000, 5'000, true, "315.0K tokens used", false, false, "310.0K / 1M context"},
        {600'000, 0, true, "600.0K tokens used", false, false, "600.0K / 1M context"},
        {600'001, 0, true, "600.0K tokens used", false, true, "600.0K / 1M context"},
        {610'000, 0, true, "Context 61% full \u2014 use /compact", true, true,
         "610.0K / 1M context"},
        {2'000'000, 0, true, "Context 100% full \u2014 use /compact", true, true,
         "2.0M / 1M context"},
    };
    for (const auto& c : cases) {
        const auto s = withContext(c.context, c.output);
        const auto tip = ClaudeInfoIslandModel::tip(s);
        EXPECT_EQ(tip.has_value(), c.tips) << c.context;
        if (tip) {
            EXPECT_EQ(tip->text, c.tip) << c.context;
            EXPECT_EQ(tip->isWarning, c.warning) << c.context;
        }
        // barIsAmber is given the percentage from the state, not the state itself.
        EXPECT_EQ(ClaudeInfoIslandModel::barIsAmber(s.contextUsagePercent()), c.amber) << c.context;
        EXPECT_EQ(ClaudeInfoIslandModel::contextText(s), c.under) << c.context;
    }
    // The second argument is a fraction of the width: 0.5 of 200 is 100. A zero fraction still
    // draws 2, and fractions above 1 are clamped to the full width.
    EXPECT_EQ(ClaudeInfoIslandModel::barFillWidth(200, 0), 2);
    EXPECT_EQ(ClaudeInfoIslandModel::barFillWidth(200, 0.5), 100);
    EXPECT_EQ(ClaudeInfoIslandModel::barFillWidth(200, 3), 200);
}

TEST(ClaudeInfoIslandModelTest, StatusRowsAndListFigures) {
    // The session starts at 1,000 s and "now" is 1,042 s, which gives the Active row of "0m 42s".
    ClaudeSessionState s(ClaudeSessionState::TimePoint{std::chrono::seconds(1000)});
    s.messageCount = 7;
    s.toolCallCount = 3;
    const auto now = ClaudeSessionState::TimePoint{std::chrono::seconds(1042)};
    using Rows = std::vector<ClaudeInfoIslandModel::Row>;
    EXPECT_EQ(ClaudeInfoIslandModel::statusRows(s, now),
              (Rows{{"Messages", "7"}, {"Tool Calls", "3"}, {"Active", "0m 42s"}}));
    // The Model row is added only once a model is set, and it goes first with the "claude-" prefix
    // stripped.
    s.currentModel = "claude-sonnet-4-5";
    EXPECT_EQ(ClaudeInfoIslandModel::statusRows(s, now).front(),
              (ClaudeInfoIslandModel::Row{"Model", "sonnet-4-5"}));

    ClaudeSessionState::SubagentInfo agent;
    // A default subagent has no figures. The count text is not made singular, as "1 tools" shows.
    EXPECT_TRUE(ClaudeInfoIslandModel::subagentFigures(agent).empty());
    agent.toolCallCount = 1;
    agent.outputTokens = 1'500;
    EXPECT_EQ(ClaudeInfoIslandModel::subagentFigures(agent),
              (std::vector<std::string>{"1 tools", "1.5K out"}));

    auto server = ClaudeSessionState::MCPServerInfo::make("github", 0, false, "connecting");
    // A server with zero tools gets an empty text rather than "0 tools".
    EXPECT_EQ(ClaudeInfoIslandModel::mcpToolText(server), "");
    server.toolCount = 4;
    EXPECT_EQ(ClaudeInfoIslandModel::mcpToolText(server), "4 tools");
}

TEST(CompactClaudeStatusModelTest, FiguresPercentAndGauge) {
    ClaudeSessionState s;
    auto m = CompactClaudeStatusModel::from(s);
    EXPECT_FALSE(m.isActive);
    EXPECT_EQ(m.messages, "0");
    EXPECT_FALSE(m.subagents.has_value());
    EXPECT_FALSE(m.contextPercent.has_value());
    EXPECT_EQ(m.gaugeHeight, 0);

    // A tool-call status is what makes the compact model active.
    s.status = ClaudeSessionState::Status::toolCall("Bash");
    s.inputTokens = 200'000;
    s.outputTokens = 50'000;
    s.cacheReadTokens = 300'000;
    s.contextTokens = 500'000;
    s.messageCount = 1'500;
    s.subagents.resize(2);
    m = CompactClaudeStatusModel::from(s);
    EXPECT_TRUE(m.isActive);
    EXPECT_EQ(m.messages, "2K");
    EXPECT_EQ(m.subagents, "2");
    // The token figure adds input, output and cache-read tokens: 200K + 50K + 300K = 550K.
    // Messages are shown compact, so 1,500 becomes "2K".
    EXPECT_EQ(m.tokens, "550K");
    // 500,000 is past 200K, so the 1M window applies and gives 50%. The gauge height is 600 times
    // that share: 300.
    EXPECT_EQ(m.contextPercent, "50%");
    EXPECT_DOUBLE_EQ(m.gaugeHeight, 300);

    s.contextTokens = 1'999; // under one percent of the 200K window: no figure
    EXPECT_FALSE(CompactClaudeStatusModel::from(s).contextPercent.has_value());
    // 3,000,000 tokens is capped at 100%, which gives the full gauge height of 600.
    s.contextTokens = 3'000'000;
    m = CompactClaudeStatusModel::from(s);
    EXPECT_EQ(m.contextPercent, "100%");
    EXPECT_DOUBLE_EQ(m.gaugeHeight, 600);
}

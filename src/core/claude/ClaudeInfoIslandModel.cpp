// What the Claude information panel shows of a session state.
#include "core/claude/ClaudeInfoIslandModel.h"

#include "core/claude/ClaudeFigureFormat.h"

#include <algorithm>

namespace vantorel {

std::vector<ClaudeInfoIslandModel::Section>
ClaudeInfoIslandModel::sections(const ClaudeSessionState& state) {
    // Status, Tokens and Activity always show, Activity badged with the number of recent
    // activities; the other sections are appended only when they have something to show.
    std::vector<Section> out{
        {kStatus, "Status", "sparkle", 0},
        {kTokens, "Tokens", "chart.bar", 0},
        {kActivity, "Activity", "list.bullet", static_cast<int64_t>(state.recentActivities.size())},
    };
    if (!state.subagents.empty())
        out.push_back(
            {kSubagents, "Subagents", "person.2", static_cast<int64_t>(state.subagents.size())});
    if (!state.mcpServers.empty())
        out.push_back({kMCP, "MCP", "server.rack", static_cast<int64_t>(state.mcpServers.size())});
    // Same threshold as tip(), so the Tips section appears exactly when a tip exists.
    if (state.contextPercent() >= kTipsFromPercent)
        out.push_back({kTips, "Tips", "lightbulb", 0});
    return out;
}

std::vector<ClaudeInfoIslandModel::Row>
ClaudeInfoIslandModel::statusRows(const ClaudeSessionState& state,
                                  ClaudeSessionState::TimePoint now) {
    std::vector<Row> rows;
    if (!state.currentModel.empty())
        rows.emplace_back("Model", ClaudeFigureFormat::formatModel(state.currentModel));
    rows.emplace_back("Messages", std::to_string(state.messageCount));
    rows.emplace_back("Tool Calls", std::to_string(state.toolCallCount));
    // A start later than now gives a negative count, which sessionDuration shows as "0m 0s".
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(now - state.sessionStarted).count();
    rows.emplace_back("Active", ClaudeFigureFormat::sessionDuration(elapsed));
    return rows;
}

std::vector<ClaudeSessionState::Activity>
ClaudeInfoIslandModel::shownActivities(const ClaudeSessionState& state) {
    const auto& all = state.recentActivities;
    const size_t count = std::min(all.size(), kShownActivities);
    // Reverse iterators take the last entries of recentActivities in reverse order, treating the
    // last as the newest; with fewer than six, all are returned.
    return {all.rbegin(), all.rbegin() + static_cast<std::ptrdiff_t>(count)};
}

std::string ClaudeInfoIslandModel::contextText(const ClaudeSessionState& state) {
    const int64_t window = state.contextWindowTokens();
    // Exact millions print in M, anything else in whole thousands: 1,000,000 gives "1M", 200,000
    // gives "200K", 1,500,000 gives "1500K".
    const std::string windowText = window % 1'000'000 == 0
                                       ? std::to_string(window / 1'000'000) + "M"
                                       : std::to_string(window / 1'000) + "K";
    return ClaudeFigureFormat::formatNumber(state.contextTokens) + " / " + windowText + " context";
}

std::optional<ClaudeInfoIslandModel::Tip>
ClaudeInfoIslandModel::tip(const ClaudeSessionState& state) {
    const int percent = state.contextPercent();
    if (percent < kTipsFromPercent)
        return std::nullopt;
    // From 31 to 60 percent a usage figure is shown; from 61 percent it becomes a warning
    // suggesting /compact.
    if (percent < kWarningFromPercent)
        return Tip{ClaudeFigureFormat::formatNumber(state.totalTokens()) + " tokens used", false};
    return Tip{"Context " + std::to_string(percent) + "% full \u2014 use /compact", true};
}

std::vector<std::string>
ClaudeInfoIslandModel::subagentFigures(const ClaudeSessionState::SubagentInfo& agent) {
    std::vector<std::string> out;
    // Zero and negative figures are left out, so an agent with neither gives an empty list.
    if (agent.toolCallCount > 0)
        out.push_back(std::to_string(agent.toolCallCount) + " tools");
    if (agent.outputTokens > 0)
        out.push_back(ClaudeFigureFormat::formatNumber(agent.outputTokens) + " out");
    return out;
}

std::string ClaudeInfoIslandModel::mcpToolText(const ClaudeSessionState::MCPServerInfo& server) {
    return server.toolCount > 0 ? std::to_string(server.toolCount) + " tools" : std::string();
}

double ClaudeInfoIslandModel::barFillWidth(double offeredWidth, double fraction) {
    // The fraction is clamped to 0–1 and the width kept at least 2 so a nearly empty bar still
    // shows: 200 wide at 0.005 would be 1, drawn as 2; a fraction of 1.4 fills all 200.
    return std::max(offeredWidth * std::clamp(fraction, 0.0, 1.0), kBarMinFill);
}

} // namespace vantorel

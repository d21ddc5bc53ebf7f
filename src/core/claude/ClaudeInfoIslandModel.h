// What the Claude information panel shows of a session state: which sections
// appear with which badge, the status rows, the newest activities, the tip,
// the subagent and MCP figures and the context bar's look. The panel only
// lays these out.
#pragma once

#include "core/claude/ClaudeSessionState.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

class ClaudeInfoIslandModel {
  public:
    struct Section {
        std::string key;
        std::string title;
        std::string icon; // symbol name; the view maps it to an icon
        int64_t badge = 0;
        friend bool operator==(const Section&, const Section&) = default;
    };
    struct Tip {
        std::string text;
        bool isWarning = false; // drawn in amber
        friend bool operator==(const Tip&, const Tip&) = default;
    };
    using Row = std::pair<std::string, std::string>;

    static constexpr const char* kStatus = "status";
    static constexpr const char* kTokens = "tokens";
    static constexpr const char* kActivity = "activity";
    static constexpr const char* kSubagents = "subagents";
    static constexpr const char* kMCP = "mcp";
    static constexpr const char* kTips = "tips";

    static constexpr size_t kShownActivities = 6;
    static constexpr int kTipsFromPercent = 31;
    static constexpr int kWarningFromPercent = 61;
    // Above this fraction the context bar turns amber.
    static constexpr double kBarAmberAbove = 0.6;
    static constexpr double kBarMinFill = 2;

    // The sections on screen, in display order.
    static std::vector<Section> sections(const ClaudeSessionState& state);
    // Model (when known), messages, tool calls and running time at `now`.
    static std::vector<Row> statusRows(const ClaudeSessionState& state,
                                       ClaudeSessionState::TimePoint now);
    // At most six, the newest first.
    static std::vector<ClaudeSessionState::Activity>
    shownActivities(const ClaudeSessionState& state);
    // The text under the context bar against the window in use, e.g.
    // "2.0M / 1M context" or "58.0K / 200K context".
    static std::string contextText(const ClaudeSessionState& state);
    static std::optional<Tip> tip(const ClaudeSessionState& state);
    // "3 tools", "1.5K out": only the figures above zero, in that order.
    static std::vector<std::string> subagentFigures(const ClaudeSessionState::SubagentInfo& agent);
    // "4 tools", or empty for no known tools.
    static std::string mcpToolText(const ClaudeSessionState::MCPServerInfo& server);

    static bool barIsAmber(double fraction) { return fraction > kBarAmberAbove; }
    static double barFillWidth(double offeredWidth, double fraction);
};

} // namespace vantorel

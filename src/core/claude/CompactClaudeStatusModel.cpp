// The figures of the collapsed Claude information panel.
#include "core/claude/CompactClaudeStatusModel.h"

#include "core/claude/ClaudeFigureFormat.h"

namespace vantorel {

CompactClaudeStatusModel CompactClaudeStatusModel::from(const ClaudeSessionState& state) {
    CompactClaudeStatusModel m;
    m.isActive = state.status.isActive();
    m.messages = ClaudeFigureFormat::formatCompact(state.messageCount);
    m.toolCalls = ClaudeFigureFormat::formatCompact(state.toolCallCount);
    // No subagents leaves the count absent rather than "0".
    if (!state.subagents.empty())
        m.subagents = std::to_string(state.subagents.size());
    m.tokens = ClaudeFigureFormat::formatCompact(state.totalTokens());
    // A context under one percent computes to 0, so the percent text stays absent.
    if (const int pct = state.contextPercent(); pct >= 1)
        m.contextPercent = std::to_string(pct) + "%";
    // The clamped fraction scales the gauge: 0.29 of the window gives a height of 174.
    m.gaugeHeight = state.contextUsagePercent() * kGaugeFullHeight;
    return m;
}

} // namespace vantorel

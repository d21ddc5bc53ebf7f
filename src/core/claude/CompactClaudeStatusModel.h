// The figures of the collapsed Claude information panel: compact counts, the
// token total with the context fill, and the height of its rising gauge.
#pragma once

#include "core/claude/ClaudeSessionState.h"

#include <optional>
#include <string>

namespace vantorel {

struct CompactClaudeStatusModel {
    // The gauge reaches this height at a full context window.
    static constexpr double kGaugeFullHeight = 600;

    bool isActive = false;
    std::string messages;
    std::string toolCalls;
    // Absent without subagents; a plain count otherwise.
    std::optional<std::string> subagents;
    std::string tokens;
    // "42%", absent below one percent.
    std::optional<std::string> contextPercent;
    double gaugeHeight = 0;

    static CompactClaudeStatusModel from(const ClaudeSessionState& state);
    friend bool operator==(const CompactClaudeStatusModel&,
                           const CompactClaudeStatusModel&) = default;
};

} // namespace vantorel

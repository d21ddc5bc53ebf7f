// When Claude Code stops working, the window shows a badge: a question mark
// while it waits for an answer, a check mark when it has finished.
#pragma once

#include "core/claude/ClaudeSessionState.h"

#include <optional>

namespace vantorel {

enum class DockBadge { question, done };

class DockBadgeRule {
  public:
    static constexpr const char* kQuestionText = "?";
    static constexpr const char* kDoneText = "\u2713";

    // The badge for what a tick's records ask of the user; nothing when
    // they ask for nothing.
    static std::optional<DockBadge> badgeFor(ClaudeAttention attention);
    static const char* text(DockBadge badge);
};

} // namespace vantorel

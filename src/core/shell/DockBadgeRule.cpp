// When the window's badge changes with Claude Code's work.
#include "core/shell/DockBadgeRule.h"

namespace vantorel {

std::optional<DockBadge> DockBadgeRule::badgeFor(ClaudeAttention attention) {
    switch (attention) {
    case ClaudeAttention::Question:
        return DockBadge::question;
    case ClaudeAttention::Finished:
        return DockBadge::done;
    case ClaudeAttention::None:
        break;
    }
    return std::nullopt;
}

const char* DockBadgeRule::text(DockBadge badge) {
    return badge == DockBadge::question ? kQuestionText : kDoneText;
}

} // namespace vantorel

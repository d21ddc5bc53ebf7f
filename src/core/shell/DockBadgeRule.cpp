// When the window's badge changes with Claude Code's status.
#include "core/shell/DockBadgeRule.h"

namespace vantorel {

namespace {
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}
} // namespace

std::optional<DockBadge> DockBadgeRule::badgeFor(const std::string& oldLabel,
                                                 const std::string& newLabel) {
    const bool wasWorking = startsWith(oldLabel, "Thinking...") ||
                            startsWith(oldLabel, "Writing...") || startsWith(oldLabel, "Tool: ");
    if (!wasWorking)
        return std::nullopt;
    if (newLabel == "Question")
        return DockBadge::question;
    if (newLabel == "Done" || newLabel == "Idle")
        return DockBadge::done;
    return std::nullopt;
}

const char* DockBadgeRule::text(DockBadge badge) {
    return badge == DockBadge::question ? kQuestionText : kDoneText;
}

} // namespace vantorel

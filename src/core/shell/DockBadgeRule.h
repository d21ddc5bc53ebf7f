// When Claude Code stops working, the window shows a badge: a question mark
// while it waits for an answer, a check mark when it has finished.
#pragma once

#include <optional>
#include <string>

namespace vantorel {

enum class DockBadge { question, done };

class DockBadgeRule {
  public:
    static constexpr const char* kQuestionText = "?";
    static constexpr const char* kDoneText = "\u2713";

    // The badge for a change of the status label, absent when the badge
    // stays as it is (Claude Code was not working, or still is).
    static std::optional<DockBadge> badgeFor(const std::string& oldLabel,
                                             const std::string& newLabel);
    static const char* text(DockBadge badge);
};

} // namespace vantorel

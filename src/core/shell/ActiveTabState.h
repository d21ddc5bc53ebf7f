// What the main window derives from the active session's active tab: its
// kind, whether the Claude information panel belongs on screen, and what the
// drawer and panel are told about it.
#pragma once

#include "models/SessionTab.h"

#include <optional>
#include <string>

namespace vantorel {

struct ActiveTabState {
    // Absent without an active session or without an active tab.
    std::optional<TabKind> activeTabKind;
    // A Claude Code tab, or a tab in which Claude Code was detected.
    bool isClaudeCodeTabActive = false;
    // For the drawer's cheat sheet: a terminal tab in which Claude Code was
    // detected (a Claude Code tab is already told by its kind).
    bool drawerClaudeDetected = false;
    // The information panel's title.
    std::string activeClaudeTabName = kDefaultClaudeTabName;

    static constexpr const char* kDefaultClaudeTabName = "Claude Code";

    // activeTab: the active session's active tab, null when there is none.
    static ActiveTabState from(const SessionTab* activeTab);

    friend bool operator==(const ActiveTabState&, const ActiveTabState&) = default;
};

} // namespace vantorel

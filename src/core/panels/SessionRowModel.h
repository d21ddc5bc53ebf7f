// What one session row of the sidebar shows, derived afresh from the session
// manager each time the row is drawn: initials, tab badges and one status item
// per Claude Code tab.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "models/SessionTab.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::SessionRowModel {

// The colour a badge or a status item is drawn in; the view resolves it
// against the current skin and the session's colour.
enum class Tint { session, teal, purple, amber, text2 };

struct TabBadge {
    std::string label;
    int count = 0;
    Tint tint = Tint::session;

    friend bool operator==(const TabBadge&, const TabBadge&) = default;
};

struct ClaudeItem {
    SessionTab tab;
    ClaudeSessionState::Status status;
    // The tab is its session's active tab and the session is the active one.
    bool isActiveTab = false;
};

// The first two user-perceived characters of the name, upper-cased; its
// direction controls do not count.
std::string initials(const std::string& name);

// "SH" terminals, "CC" Claude Code tabs, "FI" documents, in that order, each
// only with a count of at least one. Settings and MCP tabs count nowhere.
std::vector<TabBadge> tabBadges(const std::vector<SessionTab>& tabs);

// A Claude Code tab's last known status, if its session was ever followed.
using TabStatusLookup =
    std::function<std::optional<ClaudeSessionState::Status>(const std::string& tabId)>;

// One item per Claude Code tab in tab order, each with its own tab's last
// known status (idle when none is known), whichever tab is active.
std::vector<ClaudeItem> claudeItems(const std::vector<SessionTab>& tabs,
                                    const std::optional<std::string>& activeTabID,
                                    bool sessionIsActive, const TabStatusLookup& statusOf);

// Idle and done read as secondary text, a question as amber, work in progress
// in the session's colour.
Tint statusTint(const ClaudeSessionState::Status& status);

} // namespace vantorel::SessionRowModel

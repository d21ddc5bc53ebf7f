// The keyboard cheat sheet of the bottom drawer: three groups of three keys,
// one set for Claude Code and one for every other tab. Keys are written as
// the user presses them on Linux.
#pragma once

#include "models/TabKind.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel::CheatSheet {

struct Item {
    std::string key;
    std::string description;
};

struct Group {
    std::string title; // shown upper-cased
    std::vector<Item> items;
};

// "Navigation", "Session", "Workflow" for a Claude Code tab or a terminal in
// which Claude Code was detected; "Tabs", "Terminal", "Files" otherwise,
// no active tab included.
bool showsClaudeGroups(const std::optional<TabKind>& activeTabKind, bool isClaudeDetected);
const std::vector<Group>& groups(const std::optional<TabKind>& activeTabKind,
                                 bool isClaudeDetected);

const std::vector<Group>& claudeGroups();
const std::vector<Group>& otherGroups();

} // namespace vantorel::CheatSheet

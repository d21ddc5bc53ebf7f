// Cheat sheet table. Every application key comes from the menu commands;
// the session numbers are Alt+1 to 9, and Control keys typed into the shell
// stay Ctrl.
#include "core/panels/CheatSheet.h"

#include "core/MenuCommands.h"

namespace vantorel::CheatSheet {

namespace {
// The key of a menu command, so the sheet and the menu never disagree.
std::string menuKey(const char* action) {
    return MenuCommands::keyTextFor(action);
}
} // namespace

const std::vector<Group>& claudeGroups() {
    static const std::vector<Group> groups = {
        {"Navigation",
         {{menuKey("command-palette"), "Command palette"},
          {menuKey("activity-log"), "Activity log"},
          {menuKey("skills"), "Skills"}}},
        {"Session",
         {{"/compact", "Reduce context"}, {"/exit", "Save & quit"}, {"/mcp", "Manage servers"}}},
        {"Workflow", {{"/review", "Code review"}, {"/commit", "Git commit"}, {"Esc", "Interrupt"}}},
    };
    return groups;
}

const std::vector<Group>& otherGroups() {
    static const std::vector<Group> groups = {
        {"Tabs",
         {{menuKey("new-session"), "New session"},
          {menuKey("close-session"), "Close session"},
          {"Alt+1-9", "Switch session"}}},
        {"Terminal",
         {{menuKey("clear-screen"), "Clear screen"},
          {"Ctrl+C", "Interrupt"},
          {"Ctrl+D", "Exit shell"}}},
        {"Files", {{":w", "Save file"}, {":rn", "Rename file"}, {":rm", "Delete file"}}},
    };
    return groups;
}

bool showsClaudeGroups(const std::optional<TabKind>& activeTabKind, bool isClaudeDetected) {
    return isClaudeDetected || (activeTabKind && activeTabKind->kase == TabKind::Case::claudeCode);
}

const std::vector<Group>& groups(const std::optional<TabKind>& activeTabKind,
                                 bool isClaudeDetected) {
    return showsClaudeGroups(activeTabKind, isClaudeDetected) ? claudeGroups() : otherGroups();
}

} // namespace vantorel::CheatSheet

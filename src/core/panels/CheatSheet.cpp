// Cheat sheet table. Desktop Command shortcuts are Ctrl+Shift here (the shell
// keeps Ctrl+letter), Shift-Command is Ctrl+Shift+Alt, the session numbers
// are Alt+1 to 9, and Control keys typed into the shell stay Ctrl.
#include "core/panels/CheatSheet.h"

#include "core/MenuCommands.h"

namespace vantorel::CheatSheet {

namespace {
// The key of a menu command, so the sheet and the menu never disagree.
std::string menuKey(const char* action) {
    const auto* command = MenuCommands::find(action);
    return command ? MenuCommands::keyText(command->accelerator) : std::string();
}
} // namespace

const std::vector<Group>& claudeGroups() {
    static const std::vector<Group> groups = {
        {"Navigation",
         {{"Ctrl+Shift+K", "Command palette"},
          {"Ctrl+Shift+L", "Activity log"},
          {"Ctrl+Shift+Alt+S", "Skills sidebar"}}},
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
         {{"Ctrl+Shift+K", "Clear screen"}, {"Ctrl+C", "Interrupt"}, {"Ctrl+D", "Exit shell"}}},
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

// Values the main window derives from the active tab.
#include "core/shell/ActiveTabState.h"

namespace vantorel {

ActiveTabState ActiveTabState::from(const SessionTab* activeTab) {
    ActiveTabState state;
    // Without a tab the defaults stand: no kind, no panel, and the default title.
    if (!activeTab)
        return state;
    state.activeTabKind = activeTab->kind;
    state.isClaudeCodeTabActive =
        activeTab->kind.kase == TabKind::Case::claudeCode || activeTab->isClaudeDetected;
    // A Claude Code tab gives false here, and so does a terminal tab with no detection.
    state.drawerClaudeDetected =
        state.isClaudeCodeTabActive && activeTab->kind.kase == TabKind::Case::terminal;
    // Any tab that is not a Claude tab keeps the title "Claude Code".
    if (state.isClaudeCodeTabActive)
        state.activeClaudeTabName = activeTab->nickname;
    return state;
}

} // namespace vantorel

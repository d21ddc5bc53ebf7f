// Session manager behind terminal tabs.
#include "core/terminal/SessionManagerTabServices.h"

#include "core/SessionManager.h"

namespace vantorel {

// These three forward their arguments to the manager unchanged, with no check on the tab or
// session id here.
void SessionManagerTabServices::setTabWorkingDirectory(const std::string& tabID,
                                                       const std::string& directory) {
    manager_.setTabWorkingDirectory(tabID, directory);
}

void SessionManagerTabServices::setClaudeDetected(const std::string& tabID,
                                                  const std::string& sessionID, bool detected) {
    manager_.setClaudeDetected(tabID, sessionID, detected);
}

void SessionManagerTabServices::sessionDidChange(const TerminalSession& session) {
    manager_.sessionDidChange(session);
}

void SessionManagerTabServices::closeTab(const std::string& tabID) {
    // Copies: closing changes the manager's lists.
    const auto sessions = manager_.sessions();
    // Sessions are visited in the copied order, and within each one the tabs are compared by id
    // alone.
    for (const auto& session : sessions) {
        for (const auto& tab : manager_.tabs(*session)) {
            if (tab.id == tabID) {
                // Returning straight after the close ends both loops, so no list is stepped
                // through again once closing has changed the manager.
                manager_.closeTab(tab, *session);
                return;
            }
        }
    }
}

} // namespace vantorel

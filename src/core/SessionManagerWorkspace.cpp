// Session-manager binding of the menu handlers.
#include "core/SessionManagerWorkspace.h"

#include "base/VRLog.h"

namespace vantorel {

// Lists each session's id and working directory, in the order the manager gives.
std::vector<SessionWorkspace::SessionInfo> SessionManagerWorkspace::sessions() const {
    std::vector<SessionInfo> out;
    for (const auto& s : manager_.sessions())
        out.push_back({s->id, s->workingDirectory});
    return out;
}

// Returns nothing when the manager has no active session.
std::optional<std::string> SessionManagerWorkspace::activeSessionId() const {
    if (const auto& active = manager_.activeSession())
        return active->id;
    return std::nullopt;
}

// An unknown session id gives an empty list rather than an error.
std::vector<SessionTab> SessionManagerWorkspace::tabs(const std::string& sessionId) const {
    const auto session = manager_.session(sessionId);
    return session ? manager_.tabs(*session) : std::vector<SessionTab>{};
}

// An unknown session id gives nothing.
std::optional<SessionTab> SessionManagerWorkspace::activeTab(const std::string& sessionId) const {
    const auto session = manager_.session(sessionId);
    return session ? manager_.activeTab(*session) : std::nullopt;
}

void SessionManagerWorkspace::createSession(const std::optional<std::string>& name,
                                            const std::optional<std::string>& workingDirectory) {
    manager_.createSession(name, workingDirectory);
}

void SessionManagerWorkspace::destroySession(const std::string& sessionId) {
    // Held here: the manager drops its own reference while destroying.
    if (const auto session = manager_.session(sessionId))
        manager_.destroySession(*session);
}

// An unknown session id is ignored, and the added tab is not handed back to the menu.
void SessionManagerWorkspace::addTab(const TabKind& kind, const std::string& sessionId,
                                     bool createdByVantorel) {
    if (const auto session = manager_.session(sessionId))
        manager_.addTab(kind, *session, createdByVantorel);
}

void SessionManagerWorkspace::selectSession(const std::string& sessionId) {
    if (const auto session = manager_.session(sessionId))
        manager_.selectSession(*session);
}

// The tab is found by id in a copy of the session's current list. An unknown session or tab does
// nothing; a known one is selected through the manager, which checks it again.
void SessionManagerWorkspace::selectTab(const std::string& tabId, const std::string& sessionId) {
    const auto session = manager_.session(sessionId);
    if (!session)
        return;
    for (const auto& tab : manager_.tabs(*session))
        if (tab.id == tabId)
            return manager_.selectTab(tab, *session);
}

void SessionManagerWorkspace::saveAllSessions() {
    if (manager_.sessions().empty())
        return;
    // saveSessions returns a Result, and its error text ends the log line.
    if (auto saved = manager_.saveSessions(); saved)
        VRLog::info("All sessions saved");
    else
        VRLog::error("Failed to save sessions: " + saved.error());
}

// Goes to the registry chosen at construction, which is the shared one when none was given.
void SessionManagerWorkspace::pasteText(const std::string& text, const std::string& terminalId) {
    registry_.pasteText(text, terminalId);
}

} // namespace vantorel

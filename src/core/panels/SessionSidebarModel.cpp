// Session sidebar view state and actions.
#include "core/panels/SessionSidebarModel.h"

namespace vantorel {

// Holds the manager by reference, so the manager must outlive this model.
SessionSidebarModel::SessionSidebarModel(SessionManager& manager) : manager_(manager) {}

void SessionSidebarModel::setEditing(std::optional<std::string> id, std::string name) {
    // Emits only on a real change of the ID or the name, so calling again with the same values
    // redraws nothing.
    if (id == editingSessionID_ && name == editingName_)
        return;
    editingSessionID_ = std::move(id);
    editingName_ = std::move(name);
    editingChanged_.emit();
}

void SessionSidebarModel::beginRename(const TerminalSession& session) {
    setEditing(session.id, session.name);
}

void SessionSidebarModel::setEditingName(const std::string& text) {
    // Typing is not a change of the editing state the rows redraw for.
    editingName_ = text;
}

// Without a session being edited there is nothing to commit.
void SessionSidebarModel::commitRename() {
    if (!editingSessionID_)
        return;
    // A session closed while its name was being edited is simply gone.
    if (auto session = manager_.session(*editingSessionID_))
        manager_.renameSession(*session, editingName_);
    // Clearing the ID is a change, so the rows redraw and leave edit mode; the typed name is kept.
    setEditing(std::nullopt, editingName_);
}

void SessionSidebarModel::setHoveredSessionID(std::optional<std::string> id) {
    // Unchanged hover emits nothing, so moving within one row does not redraw.
    if (id == hoveredSessionID_)
        return;
    hoveredSessionID_ = std::move(id);
    hoveredChanged_.emit();
}

void SessionSidebarModel::setConfirmation(std::optional<std::string> id, bool shown) {
    // Emits only when the session or the shown flag differs from the current ones.
    if (id == sessionToDelete_ && shown == showDeleteConfirmation_)
        return;
    sessionToDelete_ = std::move(id);
    showDeleteConfirmation_ = shown;
    confirmationChanged_.emit();
}

void SessionSidebarModel::requestClose(const TerminalSession& session) {
    setConfirmation(session.id, true);
}

void SessionSidebarModel::confirmClose() {
    // Copied first because setConfirmation clears the stored ID; the dialog is hidden before the
    // session is destroyed.
    const auto id = sessionToDelete_;
    setConfirmation(std::nullopt, false);
    if (!id)
        return;
    // Looked up again: a session closed in the meantime is not found, and nothing is destroyed.
    if (auto session = manager_.session(*id))
        manager_.destroySession(*session);
}

void SessionSidebarModel::cancelClose() {
    setConfirmation(std::nullopt, false);
}

void SessionSidebarModel::selectClaudeTab(const TerminalSession& session, const SessionTab& tab) {
    // The session is selected first, then the tab within it.
    manager_.selectSession(session);
    manager_.selectTab(tab, session);
}

void SessionSidebarModel::openConfig() {
    // The gear works in an empty window too: the settings open in a new session.
    auto active = manager_.activeSession();
    // With no active session, the first listed session is used, or a new one when the list is
    // empty.
    if (!active)
        active = manager_.sessions().empty() ? manager_.createSession() : manager_.sessions().front();
    const TabKind settings = TabKind::configEditor(ConfigEditorTarget::vantorel);
    // A copy: selecting may change the manager's list observers walk.
    const auto sessions = manager_.sessions();
    // The first session holding a settings tab has it selected, even when that is not the active
    // session, and no second tab is added.
    for (const auto& session : sessions) {
        for (const auto& tab : manager_.tabs(*session)) {
            if (tab.kind == settings) {
                manager_.selectSession(*session);
                manager_.selectTab(tab, *session);
                return;
            }
        }
    }
    // Only when no settings tab exists is one added, to the active or fallback session.
    manager_.addTab(settings, *active, false);
}

std::string SessionSidebarModel::statusText(bool isMonitoring) {
    return isMonitoring ? "Claude Active" : "Ready";
}

std::string SessionSidebarModel::countText(size_t sessionCount) {
    // Only a count of exactly one is singular: 1 gives "1 session", while 0 and 2 give "sessions".
    return std::to_string(sessionCount) + (sessionCount == 1 ? " session" : " sessions");
}

} // namespace vantorel

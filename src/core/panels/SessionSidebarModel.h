// The session sidebar's view state (rename in place, hover, the pending close
// question) and the actions its controls perform through the session manager.
#pragma once

#include "core/SessionManager.h"

#include <sigc++/signal.h>

#include <optional>
#include <string>

namespace vantorel {

class SessionSidebarModel {
  public:
    explicit SessionSidebarModel(SessionManager& manager);

    // ---- rename in place: one session at a time, ended only by commit ----
    const std::optional<std::string>& editingSessionID() const { return editingSessionID_; }
    const std::string& editingName() const { return editingName_; }
    // Starts with the session's current name; a rename open on another
    // session is dropped with its text.
    void beginRename(const TerminalSession& session);
    // What the user typed so far (the field writes every edit here).
    void setEditingName(const std::string& text);
    // Renames to the text exactly as typed (the manager keeps the first 128
    // characters and stamps the activity), then ends editing.
    void commitRename();
    sigc::signal<void()>& signalEditingChanged() { return editingChanged_; }

    // ---- hover ----
    const std::optional<std::string>& hoveredSessionID() const { return hoveredSessionID_; }
    void setHoveredSessionID(std::optional<std::string> id);
    sigc::signal<void()>& signalHoveredChanged() { return hoveredChanged_; }

    // ---- the close question ----
    const std::optional<std::string>& sessionToDelete() const { return sessionToDelete_; }
    bool showDeleteConfirmation() const { return showDeleteConfirmation_; }
    // Remembers the session and asks (the view shows the question).
    void requestClose(const TerminalSession& session);
    // "Close": destroys the remembered session when it still exists.
    void confirmClose();
    // "Cancel", or the question dismissed.
    void cancelClose();
    sigc::signal<void()>& signalDeleteConfirmationChanged() { return confirmationChanged_; }

    // ---- other actions ----
    // Selects the session, then the tab in it.
    void selectClaudeTab(const TerminalSession& session, const SessionTab& tab);
    // The first application settings tab of any session (sessions in list
    // order, tabs in tab order) is selected with its session; without one the
    // active session gets a new one. Nothing without an active session.
    void openConfig();

    // Footer texts.
    static std::string statusText(bool isMonitoring);
    static std::string countText(size_t sessionCount);

  private:
    void setEditing(std::optional<std::string> id, std::string name);
    void setConfirmation(std::optional<std::string> id, bool shown);

    SessionManager& manager_;
    std::optional<std::string> editingSessionID_;
    std::string editingName_;
    std::optional<std::string> hoveredSessionID_;
    std::optional<std::string> sessionToDelete_;
    bool showDeleteConfirmation_ = false;

    sigc::signal<void()> editingChanged_;
    sigc::signal<void()> hoveredChanged_;
    sigc::signal<void()> confirmationChanged_;
};

} // namespace vantorel

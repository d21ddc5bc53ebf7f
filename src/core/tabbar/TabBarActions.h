// What the tab bar's pills and add menu ask of the session manager: select a
// tab, open terminals, Claude Code tabs, chosen files and new documents.
#pragma once

#include "core/SessionManager.h"
#include "core/tabbar/NewDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class TabBarActions {
  public:
    explicit TabBarActions(SessionManager& manager, NewDocument::Options documents = {})
        : manager_(manager), documents_(std::move(documents)) {}

    // Every action does nothing while no session is active.
    void selectTab(const SessionTab& tab);
    void addTerminal();
    void addClaudeCode();
    // A new document in the active session's folder, marked as created by
    // the application; nothing opens when it cannot be created (logged).
    void addMarkdown();
    void addJson();

    // Where the open panel starts: the active session's stored folder.
    std::optional<std::string> openPanelFolder() const;
    // The open panel's answer goes to the session that was active when it
    // opened, one tab per file in the panel's order; a session closed in
    // the meantime gets nothing.
    void openChosenFiles(const std::string& sessionID, const std::vector<std::string>& paths);

  private:
    void addDocument(TabKind::Case kase);

    SessionManager& manager_;
    NewDocument::Options documents_;
};

} // namespace vantorel

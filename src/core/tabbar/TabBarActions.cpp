// Tab bar actions over the session manager.
#include "core/tabbar/TabBarActions.h"

#include "core/FileTabRules.h"
#include "base/VRLog.h"

namespace vantorel {

void TabBarActions::selectTab(const SessionTab& tab) {
    if (const auto session = manager_.activeSession())
        manager_.selectTab(tab, *session);
}

void TabBarActions::addTerminal() {
    if (const auto session = manager_.activeSession())
        manager_.addTab(TabKind::terminal(), *session, false);
}

void TabBarActions::addClaudeCode() {
    if (const auto session = manager_.activeSession())
        manager_.addTab(TabKind::claudeCode(), *session, false);
}

void TabBarActions::addMarkdown() {
    addDocument(TabKind::Case::markdown);
}

void TabBarActions::addJson() {
    addDocument(TabKind::Case::json);
}

// Builds the new document's kind in the active session's working directory with the stored
// options. When creation fails, the error is logged and no tab is added. Unlike the terminal and
// Claude Code actions, this passes true as addTab's last argument.
void TabBarActions::addDocument(TabKind::Case kase) {
    const auto session = manager_.activeSession();
    if (!session)
        return;
    auto kind = NewDocument::create(kase, session->workingDirectory, documents_);
    if (!kind) {
        VRLog::error(kind.error());
        return;
    }
    manager_.addTab(*kind, *session, true);
}

std::optional<std::string> TabBarActions::openPanelFolder() const {
    if (const auto session = manager_.activeSession())
        return session->workingDirectory;
    return std::nullopt;
}

// Looks the session up by the given id rather than taking the active one, so a session switch
// while the panel was open still sends the files to the original session. An unknown id does
// nothing.
void TabBarActions::openChosenFiles(const std::string& sessionID,
                                    const std::vector<std::string>& paths) {
    const auto session = manager_.session(sessionID);
    if (!session)
        return;
    for (const auto& path : paths) {
        // The tab opens the chosen file itself, wherever it lies.
        if (path.empty() || path.front() != '/')
            continue;
        manager_.addTab(FileTabRules::documentTab(path), *session, false);
    }
}

} // namespace vantorel

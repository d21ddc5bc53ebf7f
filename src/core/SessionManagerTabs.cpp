// Tab operations of the session manager: add, select, close with the clean-up
// of untouched application-created documents, and the terminals' reports.
#include "core/SessionManager.h"

#include "base/VRLog.h"
#include "core/TerminalRegistry.h"
#include "core/VantorelScoreTracker.h"
#include "core/claude/UnicodeText.h"
#include "core/config/VantorelConfig.h"
#include "platform/FileIO.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace vantorel {

namespace {

// Upper-cases ASCII letters only, byte by byte, so other bytes of UTF-8 text pass through
// unchanged; used for the ids in log lines.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_toupper(c)); });
    return text;
}

// Percent-decoding that fails on a stray "%" or on bytes that are not UTF-8.
std::optional<std::string> percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" needs two hex digits after it, so "%4" at the end or "%zz" makes the whole
        // decoding fail. Example: "a%2Fb" becomes "a/b".
        if (i + 2 >= text.size() || !g_ascii_isxdigit(text[i + 1]) ||
            !g_ascii_isxdigit(text[i + 2]))
            return std::nullopt;
        out += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 +
                                 g_ascii_xdigit_value(text[i + 2]));
        i += 2;
    }
    // An escape that decodes to a lone high byte fails here, so a result is never returned
    // half-valid.
    if (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr))
        return std::nullopt;
    return out;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// Rejects names that could leave the folder: empty ones, those with "/" or a leading "~", and "."
// or "..". The percent-decoded form is checked again, so "a%2Fb" (decoded "a/b") and "%2E%2E"
// fail. A name that does not decode is judged as written, so "50%" passes. Any ".." anywhere
// fails, "notes..md" included.
bool SessionManager::isFilenameSafe(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '~' || name == "." ||
        name == "..")
        return false;
    const std::string decoded = percentDecoded(name).value_or(name);
    return decoded.find("..") == std::string::npos && decoded.find('/') == std::string::npos;
}

bool SessionManager::isUntouchedDocument(const std::string& text, const TabKind& kind) {
    const std::string_view t = UnicodeText::trimmed(text);
    return t.empty() || (kind.kase == TabKind::Case::markdown && t == "# " + kind.filename) ||
           t == "{}" || t == "{\n}";
}

// Returns false for an unknown session as well as for a tab not in its list; tabs are matched by
// id only.
bool SessionManager::holdsTab(const std::string& sessionID, const std::string& tabID) const {
    auto it = sessionTabs_.find(sessionID);
    if (it == sessionTabs_.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const SessionTab& t) { return t.id == tabID; });
}

// Returns a copy, which callers may keep while tabs are added or closed; an unknown session gives
// an empty list.
std::vector<SessionTab> SessionManager::tabs(const TerminalSession& s) const {
    auto it = sessionTabs_.find(s.id);
    return it == sessionTabs_.end() ? std::vector<SessionTab>{} : it->second;
}

// Returns nothing when the session has no active id, has no list, or its active id is no longer in
// the list.
std::optional<SessionTab> SessionManager::activeTab(const TerminalSession& s) const {
    auto active = activeTabID_.find(s.id);
    auto list = sessionTabs_.find(s.id);
    if (active == activeTabID_.end() || list == sessionTabs_.end())
        return std::nullopt;
    for (const auto& tab : list->second)
        if (tab.id == active->second)
            return tab;
    return std::nullopt;
}

// Repeating the current choice emits nothing, so listeners hear each change once.
void SessionManager::setActiveTab(const std::string& sessionID, const std::string& tabID) {
    auto it = activeTabID_.find(sessionID);
    if (it != activeTabID_.end() && it->second == tabID)
        return;
    activeTabID_[sessionID] = tabID;
    activeTabChanged_.emit(sessionID, tabID);
}

void SessionManager::selectTab(const SessionTab& tab, const TerminalSession& s) {
    // A tab from another session, or one already closed, is only logged, and the active tab stays
    // as it was.
    if (!holdsTab(s.id, tab.id)) {
        VRLog::error("Cannot select non-existent tab " + upper(tab.id) + " in session " +
                     upper(s.id));
        return;
    }
    setActiveTab(s.id, tab.id);
}

// The session is looked up again by id, so a TerminalSession the manager no longer holds gets no
// tab and nothing is emitted.
std::optional<SessionTab> SessionManager::addTab(const TabKind& kind, const TerminalSession& s,
                                                 bool createdByVantorel) {
    const std::string sessionID = s.id;
    const SessionRef live = session(sessionID);
    if (!live)
        return std::nullopt;
    SessionTab tab(kind);
    tab.isCreatedByVantorel = createdByVantorel;
    if (kind.isTerminalLike()) {
        // A new shell starts where the active tab's shell last was.
        std::string wanted = live->workingDirectory;
        // The active tab's directory, as reported through setTabWorkingDirectory, wins over the
        // session's own; a tab that never reported one falls back to the session's directory.
        if (auto active = activeTabID_.find(sessionID); active != activeTabID_.end()) {
            if (auto dir = tabWorkingDirectories_.find(active->second);
                dir != tabWorkingDirectories_.end())
                wanted = dir->second;
        }
        placeShell(tab, wanted);
    }
    // The tab is stored and announced before it is made active, so listeners of the active-tab
    // change can already find it in the list.
    sessionTabs_[sessionID].push_back(tab);
    tabAdded_.emit(sessionID, tab);
    setActiveTab(sessionID, tab.id);
    // Only Claude Code tabs are counted, and only when a score tracker is set.
    if (kind.kase == TabKind::Case::claudeCode && scoreTracker_)
        scoreTracker_->recordCCTabOpened();
    return tab;
}

void SessionManager::unregisterTerminal(const SessionTab& tab, const std::string& sessionID) {
    TerminalRegistry& terminals = registry();
    // Read before the tab's own entry is unregistered, so unregisterIfSame can compare the session
    // id's entry with the terminal this tab had.
    const TerminalRegistry::View view = terminals.terminal(tab.id);
    terminals.unregister(tab.id);
    // The session id names the session's latest terminal; left behind, it
    // would keep the closed tab's shell running unseen.
    terminals.unregisterIfSame(sessionID, view);
}

void SessionManager::closeTab(const SessionTab& tab, const TerminalSession& s) {
    // A plain close asks editors to flush their text first.
    closeTabWith(tab, s, TabClosing::Intent::flush);
}

void SessionManager::closeTabWith(const SessionTab& tabToClose, const TerminalSession& s,
                                  TabClosing::Intent intent) {
    // Copies: the arguments may live in the lists this call changes.
    const SessionTab tab = tabToClose;
    const TerminalSession owner = s;
    // A tab that was already closed, or is closed twice, is ignored.
    if (!holdsTab(owner.id, tab.id))
        return;
    if (tab.kind.isTerminalLike())
        unregisterTerminal(tab, owner.id);

    // First, so the untouched test below judges what was typed, however
    // quickly the tab is closed after it. Text that could not reach the
    // disk is never dropped unasked, whoever created the file.
    std::string problem;
    // When an editor reports unsaved text, the tab stays open. Under saveAnyway any earlier
    // question is cleared; otherwise an unsavedText question is recorded, with the editor's
    // problem text, for answerPending.
    if (tab.kind.isDocument() && announceClosing(tab, owner.id, intent, &problem)) {
        using Question = PendingFileCleanup::Question;
        if (intent == TabClosing::Intent::saveAnyway)
            setPending(std::nullopt); // the editor shows why the write failed
        else
            setPending(
                PendingFileCleanup{tab, owner, tab.kind.filePath, Question::unsavedText, problem});
        return;
    }
    // An earlier question about this tab is answered by what follows.
    if (pendingFileCleanup_ && pendingFileCleanup_->tab.id == tab.id)
        setPending(std::nullopt);
    if (intent == TabClosing::Intent::saveAnyway) {
        // The user chose to keep this text: the file stays.
        removeTab(tab, owner.id);
        return;
    }
    // "Clean Empty Files" switched off keeps every file the app created.
    const bool cleanUp = tab.isCreatedByVantorel && tab.kind.isDocument() &&
                         tab.kind.filename != "config.json" &&
                         VantorelConfig::load().deleteEmptyMarkdownOnClose;
    if (cleanUp) {
        // For a rejected name, nothing is deleted, the error is logged, and the tab is left open.
        if (!isFilenameSafe(tab.kind.filename)) {
            VRLog::error("Unsafe filename blocked in closeTab: " + tab.kind.filename);
            return;
        }
        // The path remembered when the document was created: the session's
        // directory follows every "cd" and could name somebody else's file.
        const std::string& path = tab.kind.filePath;
        // Only an absolute path that still exists is read; because lstat is used, a dangling
        // symlink counts as existing.
        if (!path.empty() && path.front() == '/' && pathExists(path)) {
            const auto text = FileIO::readRegularFile(path);
            // A file that cannot be read as a regular file, or is not UTF-8, is kept, and the tab
            // still closes.
            if (text && g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) {
                // Edited text is kept: a keepFile question is raised and the tab stays open.
                if (!isUntouchedDocument(*text, tab.kind)) {
                    setPending(PendingFileCleanup{
                        tab, owner, path, PendingFileCleanup::Question::keepFile, {}});
                    return;
                }
                // A failed delete is ignored, and the tab is removed either way.
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    }
    removeTab(tab, owner.id);
}

// Counts the document tabs, across all sessions, whose editors still report unsaved text; no
// question is recorded and no tab closes.
int SessionManager::flushDocumentsBeforeQuit() {
    int unsaved = 0;
    // A copy: an editor's answer may change the session list.
    const auto sessions = sessions_;
    for (const auto& session : sessions)
        for (const auto& tab : tabs(*session))
            if (tab.kind.isDocument() && announceClosing(tab, session->id))
                ++unsaved;
    return unsaved;
}

bool SessionManager::announceClosing(const SessionTab& tab, const std::string& sessionID,
                                     TabClosing::Intent intent, std::string* problem) {
    // Editors answer through the TabClosing they receive. holdsUnsavedText starts false and
    // problem starts empty, so with no listener the tab counts as saved.
    TabClosing closing{sessionID, tab, intent, false, {}};
    tabClosing_.emit(closing);
    if (problem)
        *problem = closing.problem;
    return closing.holdsUnsavedText;
}

void SessionManager::answerPending(TabClosing::Intent intent) {
    // Only unsavedText questions are answered here; a keepFile question, or no question at all,
    // leaves everything unchanged.
    if (!pendingFileCleanup_ ||
        pendingFileCleanup_->question != PendingFileCleanup::Question::unsavedText)
        return;
    // A copy: the call replaces or clears the manager's own question.
    const PendingFileCleanup pending = *pendingFileCleanup_;
    // The close runs again with the chosen intent, which the editors receive anew.
    closeTabWith(pending.tab, pending.session, intent);
}

void SessionManager::closePendingSavingAnyway() {
    answerPending(TabClosing::Intent::saveAnyway);
}

void SessionManager::closePendingDiscardingText() {
    answerPending(TabClosing::Intent::discard);
}

void SessionManager::forceCloseTab(const SessionTab& tabToClose, const TerminalSession& s,
                                   const std::optional<std::string>& deletingFileAt) {
    // These are copies, as in closeTabWith, because clearing the pending question below may
    // destroy what the arguments refer to.
    const SessionTab tab = tabToClose;
    const std::string sessionID = s.id;
    const std::optional<std::string> path = deletingFileAt;
    // The file is deleted first, ignoring errors; the tab then closes without asking editors and
    // without checking that the session holds it.
    if (path) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
    }
    // Any pending question is dropped, whichever tab it concerns.
    setPending(std::nullopt);
    if (tab.kind.isTerminalLike())
        unregisterTerminal(tab, sessionID);
    removeTab(tab, sessionID);
}

void SessionManager::removeTab(const SessionTab& tab, const std::string& sessionID) {
    auto list = sessionTabs_.find(sessionID);
    if (list != sessionTabs_.end()) {
        // Removes every tab with this id; tabRemoved fires only when one was actually there.
        const auto from = std::remove_if(list->second.begin(), list->second.end(),
                                         [&](const SessionTab& t) { return t.id == tab.id; });
        if (from != list->second.end()) {
            list->second.erase(from, list->second.end());
            tabRemoved_.emit(sessionID, tab.id);
        }
    }
    // The tab's reported directory is dropped too, and listeners hear it as cleared.
    if (tabWorkingDirectories_.erase(tab.id))
        tabWorkingDirectoryChanged_.emit(tab.id, std::nullopt);

    const bool empty = list == sessionTabs_.end() || list->second.empty();
    // When the closed tab was active, the last tab in the list takes over. With A, B, C and B
    // active, closing B makes C active; an emptied session gets an empty active id.
    if (auto active = activeTabID_.find(sessionID);
        active != activeTabID_.end() && active->second == tab.id) {
        if (!empty) {
            setActiveTab(sessionID, list->second.back().id);
        } else {
            activeTabID_.erase(active);
            activeTabChanged_.emit(sessionID, std::string());
        }
    }
    // Only an emptied or unlisted session goes on from here. Its replacement terminal tab is
    // marked as not created by the app, and addTab makes it active.
    if (!empty)
        return;
    // A session never stays without a tab; a destroyed one gets none.
    if (SessionRef owner = session(sessionID))
        addTab(TabKind::terminal(), *owner, false);
    else if (list != sessionTabs_.end())
        sessionTabs_.erase(list);
}

// Emits pendingChanged whenever a question is set or replaced; clearing emits only if a question
// was pending.
void SessionManager::setPending(std::optional<PendingFileCleanup> pending) {
    if (!pending && !pendingFileCleanup_)
        return;
    pendingFileCleanup_ = std::move(pending);
    pendingChanged_.emit();
}

void SessionManager::cancelPendingFileCleanup() {
    setPending(std::nullopt);
}

void SessionManager::setTabWorkingDirectory(const std::string& tabID,
                                            const std::string& directory) {
    auto it = tabWorkingDirectories_.find(tabID);
    // Emits only when the directory differs from the one already stored.
    if (it != tabWorkingDirectories_.end() && it->second == directory)
        return;
    tabWorkingDirectories_[tabID] = directory;
    tabWorkingDirectoryChanged_.emit(tabID, directory);
}

std::optional<std::string> SessionManager::activeWorkingDirectory() const {
    // Returns nothing without an active session; otherwise the active tab's reported directory,
    // else the session's own.
    if (!activeSession_)
        return std::nullopt;
    if (auto active = activeTabID_.find(activeSession_->id); active != activeTabID_.end()) {
        if (auto dir = tabWorkingDirectories_.find(active->second);
            dir != tabWorkingDirectories_.end())
            return dir->second;
    }
    return activeSession_->workingDirectory;
}

void SessionManager::setClaudeDetected(const std::string& tabID, const std::string& sessionID,
                                       bool detected) {
    // Updates the stored tab in place; unknown sessions or tabs, and unchanged values, emit
    // nothing.
    auto list = sessionTabs_.find(sessionID);
    if (list == sessionTabs_.end())
        return;
    auto tab = std::find_if(list->second.begin(), list->second.end(),
                            [&](const SessionTab& t) { return t.id == tabID; });
    if (tab == list->second.end() || tab->isClaudeDetected == detected)
        return;
    tab->isClaudeDetected = detected;
    tabChanged_.emit(sessionID, *tab);
}

} // namespace vantorel

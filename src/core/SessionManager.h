// The owner of the user's sessions and their tabs: every creation, selection,
// renaming and closing of a session or tab goes through it.
#pragma once

#include "base/Result.h"
#include "core/SessionStore.h"
#include "models/SessionTab.h"
#include "models/TerminalSession.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class FileChangeWatch;
class TerminalRegistry;
class TimerScheduler;
class VantorelScoreTracker;

class SessionManager {
  public:
    // Sessions are shared records: views and the terminal callbacks hold the
    // same object the manager saves, so a direct write reaches the next save.
    using SessionRef = std::shared_ptr<TerminalSession>;

    // A document tab whose close waits for the user's answer: either its
    // editor holds text that is not on disk (save anyway, discard, cancel),
    // or it is a closed application-created document with content
    // (keep or delete the file).
    struct PendingFileCleanup {
        enum class Question { keepFile, unsavedText };
        SessionTab tab;
        TerminalSession session;
        std::string path;
        Question question = Question::keepFile;
        std::string problem; // unsavedText: why the text is not on disk
    };

    // Sent before a document tab closes, by itself or with its session, so
    // its editor writes what waits for an auto-save before anything judges
    // the file. An editor left holding text it could not write says so and
    // why. The intent carries the user's answer to the unsaved-text question.
    struct TabClosing {
        enum class Intent { flush, saveAnyway, discard };
        std::string sessionID;
        SessionTab tab;
        Intent intent = Intent::flush;
        bool holdsUnsavedText = false;
        std::string problem;
    };

    static constexpr size_t kMaxSessionNameCharacters = 128;

    struct Dependencies {
        // The number of session colours; empty: the current skin's, read at
        // each new session so a skin change applies to the next one.
        std::function<int()> sessionColorCount;
        TerminalRegistry* registry = nullptr;   // nullptr: the shared registry
        std::function<std::string()> shellPath; // empty: the default shell rule
        TimerScheduler* timers = nullptr;       // nullptr: the main loop's
    };

    // A save that failed is made again after these waits, doubling up to
    // the longest; another program's lock is told to the user only once it
    // has held the store this long, since most locks last a moment.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{100};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{2000};
    static constexpr std::chrono::milliseconds kTellBusyAfter{3000};

    SessionManager();
    explicit SessionManager(Dependencies dependencies);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Without a store nothing is fetched or saved; sessions live in memory only.
    void setStore(SessionStore* store) { store_ = store; }
    // Watches the store's path, so a store removed or replaced while the app
    // runs gets every session again at once, not only at the next change.
    void followStorePath();
    // Saves every session when the store's path no longer holds the open
    // store; nothing otherwise.
    void checkStorePath();
    void setScoreTracker(VantorelScoreTracker* tracker) { scoreTracker_ = tracker; }
    VantorelScoreTracker* scoreTracker() const { return scoreTracker_; }

    // ---- sessions ----
    const std::vector<SessionRef>& sessions() const { return sessions_; }
    const SessionRef& activeSession() const { return activeSession_; }
    SessionRef session(const std::string& id) const;

    SessionRef createSession(std::optional<std::string> name = std::nullopt,
                             std::optional<std::string> workingDirectory = std::nullopt);
    void restoreSessions();
    // A session whose document tab holds text that could not be written
    // stays open, that tab selected and the unsaved-text question pending.
    void destroySession(const TerminalSession& session);
    void renameSession(const TerminalSession& session, const std::string& name);
    void selectSession(const TerminalSession& session);
    void selectSessionByIndex(int index);
    // Writes every record as it stands in memory (the save-all command).
    // Every save that fails, this one or one after a change, is made again
    // later until one works, unless the store can never save in this run;
    // the user hears of it from the store.
    // The user asked: a failure is told on screen each time, a lock too.
    Result<void> saveSessions() { return save(SessionStore::Asker::user, true); }
    // Before the app ends: saves now. When that fails and closing would
    // still lose nothing (the store holds every session as it stands here),
    // the app may end all the same; otherwise the retries go on, and the
    // reason is for the user, who must hear of it before the window goes,
    // with what closing would lose, handed back in lost when given.
    Result<void> saveBeforeQuit(SessionStore::Unsaved* lost = nullptr);
    // What closing now would lose: the sessions as they stand here against
    // what the store holds.
    SessionStore::Unsaved unsavedSessions() const;
    // A save failed and waits to be made again.
    bool savePending() const { return savePending_; }
    // Whether a save that failed can still work later in this run.
    bool canSaveLater() const;
    // For the terminal callbacks after they wrote a record's fields directly.
    void sessionDidChange(const TerminalSession& session);

    // ---- tabs ----
    const std::map<std::string, std::vector<SessionTab>>& sessionTabs() const {
        return sessionTabs_;
    }
    const std::map<std::string, std::string>& activeTabID() const { return activeTabID_; }
    const std::map<std::string, std::string>& tabWorkingDirectories() const {
        return tabWorkingDirectories_;
    }
    const std::optional<PendingFileCleanup>& pendingFileCleanup() const {
        return pendingFileCleanup_;
    }

    std::vector<SessionTab> tabs(const TerminalSession& session) const;
    // Before the window goes: every document writes its pending text; the
    // number of documents whose text could not be written (and would be
    // lost with the window) is returned.
    int flushDocumentsBeforeQuit();
    std::optional<SessionTab> activeTab(const TerminalSession& session) const;
    void selectTab(const SessionTab& tab, const TerminalSession& session);
    // The new tab; nothing when the session is not one of the manager's.
    std::optional<SessionTab> addTab(const TabKind& kind, const TerminalSession& session,
                                     bool createdByVantorel = false);
    void closeTab(const SessionTab& tab, const TerminalSession& session);
    void forceCloseTab(const SessionTab& tab, const TerminalSession& session,
                       const std::optional<std::string>& deletingFileAt);
    // The user cancelled the pending question: the tab stays open.
    void cancelPendingFileCleanup();
    // The answers to the unsaved-text question. Saving anyway closes the tab
    // and keeps the file when the write worked; when it failed the tab stays
    // open with its editor saying why. Discarding drops the text and goes on
    // closing as if none had been typed.
    void closePendingSavingAnyway();
    void closePendingDiscardingText();
    void setTabWorkingDirectory(const std::string& tabID, const std::string& directory);
    std::optional<std::string> activeWorkingDirectory() const;
    void setClaudeDetected(const std::string& tabID, const std::string& sessionID, bool detected);

    // Guards the deletion of application-created documents.
    static bool isFilenameSafe(const std::string& name);
    // Empty, only the Markdown template line, or only an empty JSON object.
    static bool isUntouchedDocument(const std::string& text, const TabKind& kind);

    // ---- change signals; each emits only on a real change ----
    sigc::signal<void(const SessionRef&)>& signalSessionAdded() { return sessionAdded_; }
    sigc::signal<void(const std::string&)>& signalSessionRemoved() { return sessionRemoved_; }
    sigc::signal<void(const SessionRef&)>& signalSessionChanged() { return sessionChanged_; }
    sigc::signal<void(const SessionRef&)>& signalActiveSessionChanged() {
        return activeSessionChanged_;
    }
    // (session id, tab)
    sigc::signal<void(const std::string&, const SessionTab&)>& signalTabAdded() {
        return tabAdded_;
    }
    // (session id, tab id)
    sigc::signal<void(const std::string&, const std::string&)>& signalTabRemoved() {
        return tabRemoved_;
    }
    sigc::signal<void(const std::string&, const SessionTab&)>& signalTabChanged() {
        return tabChanged_;
    }
    // (session id, active tab id or empty)
    sigc::signal<void(const std::string&, const std::string&)>& signalActiveTabChanged() {
        return activeTabChanged_;
    }
    // (tab id, directory or nothing once the tab closed)
    sigc::signal<void(const std::string&, const std::optional<std::string>&)>&
    signalTabWorkingDirectoryChanged() {
        return tabWorkingDirectoryChanged_;
    }
    sigc::signal<void()>& signalPendingFileCleanupChanged() { return pendingChanged_; }
    sigc::signal<void()>& signalSavePendingChanged() { return savePendingChanged_; }
    sigc::signal<void(TabClosing&)>& signalTabClosing() { return tabClosing_; }

  private:
    std::vector<TerminalSession> records() const;
    TerminalRegistry& registry() const;
    TimerScheduler& timers() const;
    // tellBusyNow: another program's lock is told at once, not only once it
    // has held the store for kTellBusyAfter.
    Result<void> save(SessionStore::Asker asker, bool tellBusyNow = false);
    void saveAfter(const char* what, SessionStore::Asker asker);
    void scheduleRetry();
    void retrySave(std::chrono::milliseconds waited);
    SessionTab addFirstTerminalTab(const TerminalSession& session);
    // Records where the tab's shell starts: the wanted folder, or the home
    // folder (with the notice to show) when that cannot be entered. The
    // terminal is spawned in exactly this folder, and the Claude Code monitor
    // watches it.
    static void placeShell(SessionTab& tab, const std::string& wanted);
    void setActiveSession(SessionRef session);
    void setActiveTab(const std::string& sessionID, const std::string& tabID);
    void setPending(std::optional<PendingFileCleanup> pending);
    void unregisterTerminal(const SessionTab& tab, const std::string& sessionID);
    // Removes the tab and keeps the session's tab list non-empty.
    void removeTab(const SessionTab& tab, const std::string& sessionID);
    bool holdsTab(const std::string& sessionID, const std::string& tabID) const;
    // Lets the tab's editor write its pending text; true when text stayed
    // unwritten, with the editor's reason in `problem`.
    bool announceClosing(const SessionTab& tab, const std::string& sessionID,
                         TabClosing::Intent intent = TabClosing::Intent::flush,
                         std::string* problem = nullptr);
    void closeTabWith(const SessionTab& tab, const TerminalSession& session,
                      TabClosing::Intent intent);
    void answerPending(TabClosing::Intent intent);

    Dependencies deps_;
    SessionStore* store_ = nullptr;
    std::unique_ptr<FileChangeWatch> storeWatch_;
    VantorelScoreTracker* scoreTracker_ = nullptr;
    bool savePending_ = false;
    sigc::connection retry_;
    std::chrono::milliseconds nextRetryDelay_ = kFirstRetryDelay;
    // How long saves have been failing, counted in the retries' waits.
    std::chrono::milliseconds failingFor_{0};
    std::string lastRetryError_;

    std::vector<SessionRef> sessions_;
    SessionRef activeSession_;
    std::map<std::string, std::vector<SessionTab>> sessionTabs_;
    std::map<std::string, std::string> activeTabID_;
    std::map<std::string, std::string> tabWorkingDirectories_;
    std::optional<PendingFileCleanup> pendingFileCleanup_;

    sigc::signal<void(const SessionRef&)> sessionAdded_;
    sigc::signal<void(const std::string&)> sessionRemoved_;
    sigc::signal<void(const SessionRef&)> sessionChanged_;
    sigc::signal<void(const SessionRef&)> activeSessionChanged_;
    sigc::signal<void(const std::string&, const SessionTab&)> tabAdded_;
    sigc::signal<void(const std::string&, const std::string&)> tabRemoved_;
    sigc::signal<void(const std::string&, const SessionTab&)> tabChanged_;
    sigc::signal<void(const std::string&, const std::string&)> activeTabChanged_;
    sigc::signal<void(const std::string&, const std::optional<std::string>&)>
        tabWorkingDirectoryChanged_;
    sigc::signal<void()> pendingChanged_;
    sigc::signal<void()> savePendingChanged_;
    sigc::signal<void(TabClosing&)> tabClosing_;
};

} // namespace vantorel

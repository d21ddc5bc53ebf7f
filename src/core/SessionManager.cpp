// Session operations: create, restore, destroy, rename, select, and saving the records.
#include "core/SessionManager.h"

#include "base/VRLog.h"
#include "core/SessionStore.h"
#include "core/ShellPath.h"
#include "core/TerminalRegistry.h"
#include "core/TextLimits.h"
#include "core/VantorelScoreTracker.h"
#include "core/config/VantorelConfig.h"
#include "core/editor/TimerScheduler.h"
#include "core/skins/SkinManager.h"
#include "core/terminal/ShellLaunch.h"
#include "platform/FileChangeWatch.h"
#include "platform/SupportPaths.h"

#include <algorithm>

namespace vantorel {

namespace {

// Every "~", not only a leading one, stands for the home folder here.
std::string replaceEveryTilde(const std::string& text, const std::string& home) {
    // Copies byte by byte: "~/a~b" with home "/h" becomes "/h/a/hb".
    std::string out;
    for (char c : text) {
        if (c == '~')
            out += home;
        else
            out += c;
    }
    return out;
}

} // namespace

// Empty dependencies: the shared registry, the main loop's timers, the skin's colour count and the
// default shell rule.
SessionManager::SessionManager() : SessionManager(Dependencies{}) {}

SessionManager::SessionManager(Dependencies dependencies) : deps_(std::move(dependencies)) {}

SessionManager::~SessionManager() {
    // The retry lambda captures this, so a waiting timer must not outlive the manager.
    retry_.disconnect();
}

void SessionManager::followStorePath() {
    // Only a file-backed store has a path to watch; before setStore this does nothing.
    if (!store_ || store_->kind() != SessionStore::Kind::File)
        return;
    // Assigning replaces and destroys any earlier watch, so a second call leaves one watch, not
    // two.
    storeWatch_ =
        std::make_unique<FileChangeWatch>([this](const std::string&) { checkStorePath(); });
    storeWatch_->setFiles({store_->path()});
    // What happened before the watch began.
    checkStorePath();
}

void SessionManager::checkStorePath() {
    // A removed or replaced store file gets every session written again, with the same asker as
    // retrySave.
    if (store_ && !store_->holdsItsPath())
        saveAfter("Failed to save sessions into a new store: ", SessionStore::Asker::retry);
}

TerminalRegistry& SessionManager::registry() const {
    // An injected registry wins; otherwise the process-wide shared one.
    return deps_.registry ? *deps_.registry : TerminalRegistry::shared();
}

TimerScheduler& SessionManager::timers() const {
    return deps_.timers ? *deps_.timers : TimerScheduler::mainLoop();
}

SessionManager::SessionRef SessionManager::session(const std::string& id) const {
    // Linear search by id; nullptr when no session has it.
    for (const auto& s : sessions_)
        if (s->id == id)
            return s;
    return nullptr;
}

std::vector<TerminalSession> SessionManager::records() const {
    // Copies each record, so the store writes a snapshot while the shared objects stay free to
    // change.
    std::vector<TerminalSession> out;
    out.reserve(sessions_.size());
    for (const auto& s : sessions_)
        out.push_back(*s);
    return out;
}

Result<void> SessionManager::saveBeforeQuit(SessionStore::Unsaved* lost) {
    // The question that follows a failure says why.
    auto saved = save(SessionStore::Asker::retry);
    if (saved)
        return saved;
    // The store's file is read once, for this choice and for the question.
    const auto unsaved = unsavedSessions();
    if (lost)
        *lost = unsaved;
    // Something would be lost: the failure goes back to the caller, and the retry scheduled by
    // save keeps running.
    if (unsaved.any())
        return saved;
    VRLog::info("Sessions not saved, but the store holds every one as it stands: " + saved.error());
    return {};
}

SessionStore::Unsaved SessionManager::unsavedSessions() const {
    // Without a store nothing is held anywhere else, so an empty result.
    return store_ ? store_->unsavedOf(records()) : SessionStore::Unsaved{};
}

Result<void> SessionManager::save(SessionStore::Asker asker, bool tellBusyNow) {
    // No store: success with nothing written.
    if (!store_)
        return {};
    const auto records = this->records();
    // Lock notices stay quiet until the retries' waits add up to kTellBusyAfter: 100 + 200 + 400 +
    // 800 + 1600 = 3100 ms, so from the fifth retry on.
    const auto whenBusy = tellBusyNow || failingFor_ >= kTellBusyAfter
                              ? SessionStore::WhenBusy::tell
                              : SessionStore::WhenBusy::keepQuiet;
    auto saved = store_->saveAll(records, whenBusy, asker);
    if (!saved) {
        // No later try can save sessions kept in memory for want of a store.
        if (store_->canSaveLater())
            scheduleRetry();
        return saved;
    }
    // Every record is written: a retry waiting would write nothing new.
    retry_.disconnect();
    // The backoff and the failure time start over, so the next failure waits 100 ms again.
    nextRetryDelay_ = kFirstRetryDelay;
    failingFor_ = {};
    lastRetryError_.clear();
    // exchange yields the old flag: the signal fires only when a pending save ends.
    if (std::exchange(savePending_, false)) {
        VRLog::info("Sessions saved on a later attempt");
        savePendingChanged_.emit();
    }
    return saved;
}

bool SessionManager::canSaveLater() const {
    // True without a store, since save then always succeeds.
    return !store_ || store_->canSaveLater();
}

void SessionManager::saveAfter(const char* what, SessionStore::Asker asker) {
    // A failure here has already scheduled a retry inside save; this only adds the log line.
    if (auto saved = save(asker); !saved)
        VRLog::error(what + saved.error());
}

void SessionManager::scheduleRetry() {
    // The one waiting writes every record as it stands by then.
    if (retry_.connected())
        return;
    const auto delay = nextRetryDelay_;
    // Waits run 100, 200, 400, 800, 1600 ms, then 2000 ms each time after.
    nextRetryDelay_ = std::min(nextRetryDelay_ * 2, kLongestRetryDelay);
    // The delay is captured so retrySave can add the actual wait to failingFor_.
    retry_ = timers().runAfter(delay, [this, delay] { retrySave(delay); });
    // The signal fires only on the change from not pending to pending.
    if (!std::exchange(savePending_, true))
        savePendingChanged_.emit();
}

void SessionManager::retrySave(std::chrono::milliseconds waited) {
    // This timer is spent; a failure below schedules the next.
    retry_ = {};
    failingFor_ += waited;
    auto saved = save(SessionStore::Asker::retry);
    // The log hears of each new reason, not of every attempt.
    if (!saved && saved.error() != std::exchange(lastRetryError_, saved.error()))
        VRLog::error("Failed to save sessions, trying again: " + saved.error());
}

void SessionManager::setActiveSession(SessionRef next) {
    // The same pointer again emits nothing.
    if (next == activeSession_)
        return;
    activeSession_ = std::move(next);
    activeSessionChanged_.emit(activeSession_);
}

void SessionManager::placeShell(SessionTab& tab, const std::string& wanted) {
    auto start = ShellLaunch::startDirectory(wanted, SupportPaths::homeDirectory());
    tab.initialWorkingDirectory = std::move(start.directory);
    tab.startDirectoryNotice = std::move(start.notice);
}

SessionTab SessionManager::addFirstTerminalTab(const TerminalSession& s) {
    // Assigns a one-tab list, replacing any list already held under the id, and makes that tab
    // active; callers emit the tab signals.
    SessionTab tab(TabKind::terminal());
    placeShell(tab, s.workingDirectory);
    sessionTabs_[s.id] = {tab};
    activeTabID_[s.id] = tab.id;
    return tab;
}

SessionManager::SessionRef SessionManager::createSession(std::optional<std::string> name,
                                                         std::optional<std::string> directory) {
    // Read on every creation, so configuration edits apply to the next session.
    const VantorelConfig config = VantorelConfig::load();
    std::string workingDirectory;
    // An explicit directory wins, then the configured home with every "~" replaced, then the
    // user's home.
    if (directory)
        workingDirectory = *directory;
    else if (config.homeDirectory)
        workingDirectory = replaceEveryTilde(*config.homeDirectory, SupportPaths::homeDirectory());
    else
        workingDirectory = SupportPaths::homeDirectory();

    const std::string sessionName =
        name ? *name : "Session " + std::to_string(sessions_.size() + 1);
    const int colorCount =
        std::max(1, deps_.sessionColorCount ? deps_.sessionColorCount()
                                            : SkinManager::shared().sessionColorCount());
    // Colours cycle by position: with 6 colours the seventh session (size 6) gets index 0.
    const int colorIndex = static_cast<int>(sessions_.size() % static_cast<size_t>(colorCount));
    const std::string shell =
        deps_.shellPath ? deps_.shellPath() : defaultShellPath(config.defaultShell);

    auto created =
        std::make_shared<TerminalSession>(sessionName, workingDirectory, shell, colorIndex);
    sessions_.push_back(created);
    // The whole state is in place before anyone hears of it, so an observer
    // of the new session already finds its tab.
    const SessionTab tab = addFirstTerminalTab(*created);
    sessionAdded_.emit(created);
    tabAdded_.emit(created->id, tab);
    activeTabChanged_.emit(created->id, tab.id);
    setActiveSession(created);

    // Saved after the signals; a failure is logged and retried, and the session stays.
    saveAfter("Failed to save new session: ", SessionStore::Asker::user);
    if (scoreTracker_)
        scoreTracker_->recordSessionCreated();
    return created;
}

void SessionManager::restoreSessions() {
    if (!store_)
        return;
    auto fetched = store_->fetchAll();
    // A failed or empty fetch leaves one new session, which createSession itself saves.
    if (!fetched || fetched->empty()) {
        createSession();
        return;
    }
    // A record already in memory keeps its object: views hold it, and it may
    // carry changes not yet saved.
    std::vector<SessionRef> restored;
    for (auto& record : *fetched) {
        SessionRef existing = session(record.id);
        // An id already in memory keeps its object and the stored record is dropped, so in-memory
        // fields win.
        restored.push_back(existing ? existing
                                    : std::make_shared<TerminalSession>(std::move(record)));
    }
    // The store's list and order replace the whole list; sessions missing from the store are
    // dropped.
    std::vector<SessionRef> previous = std::exchange(sessions_, restored);
    // Removals are announced before additions.
    for (const auto& old : previous)
        if (std::find(restored.begin(), restored.end(), old) == restored.end())
            sessionRemoved_.emit(old->id);
    for (const auto& s : restored) {
        if (std::find(previous.begin(), previous.end(), s) == previous.end())
            sessionAdded_.emit(s);
    }
    // Not empty: the fetch had at least one record.
    setActiveSession(sessions_.front());
    for (const auto& s : restored) {
        // Sessions already holding tabs keep them; only new ones get a first terminal tab.
        if (sessionTabs_.count(s->id))
            continue;
        const SessionTab tab = addFirstTerminalTab(*s);
        tabAdded_.emit(s->id, tab);
        activeTabChanged_.emit(s->id, tab.id);
    }
}

void SessionManager::destroySession(const TerminalSession& target) {
    // Copied first: the record may be owned only by the list we erase from.
    const std::string id = target.id;
    // Copied for the pending question, which outlives any removal from sessions_.
    const TerminalSession owner = target;
    const std::vector<SessionTab> tabs =
        sessionTabs_.count(id) ? sessionTabs_[id] : std::vector<SessionTab>{};
    // Text a document could not write keeps its session open: its tab is
    // shown with the same question closing the tab asks.
    for (const auto& tab : tabs) {
        std::string problem;
        // Document tabs are asked in order until one reports unwritten text; those before it have
        // already written theirs.
        if (!tab.kind.isDocument() ||
            !announceClosing(tab, id, TabClosing::Intent::flush, &problem))
            continue;
        if (SessionRef record = session(id)) {
            selectSession(*record);
            selectTab(tab, *record);
        }
        setPending(PendingFileCleanup{tab, owner, tab.kind.filePath,
                                      PendingFileCleanup::Question::unsavedText, problem});
        return;
    }
    // The session id and each terminal-like tab's id are registered separately, so each is
    // unregistered.
    registry().unregister(id);
    for (const auto& tab : tabs)
        if (tab.kind.isTerminalLike())
            registry().unregister(tab.id);

    const auto removedFrom = std::remove_if(sessions_.begin(), sessions_.end(),
                                            [&](const SessionRef& s) { return s->id == id; });
    // An id not in the list still has its tabs and maps cleared, but sends no removal signal.
    const bool removed = removedFrom != sessions_.end();
    sessions_.erase(removedFrom, sessions_.end());

    sessionTabs_.erase(id);
    activeTabID_.erase(id);
    for (const auto& tab : tabs) {
        // erase returns the count, so only tabs with a recorded directory announce it gone.
        if (tabWorkingDirectories_.erase(tab.id))
            tabWorkingDirectoryChanged_.emit(tab.id, std::nullopt);
        tabRemoved_.emit(id, tab.id);
    }
    // A question pending about this session is dropped along with it.
    if (pendingFileCleanup_ && pendingFileCleanup_->session.id == id)
        setPending(std::nullopt);
    if (removed)
        sessionRemoved_.emit(id);

    saveAfter("Failed to save after session destroy: ", SessionStore::Asker::user);
    // The last remaining session becomes active, or none when the list is empty.
    if (activeSession_ && activeSession_->id == id)
        setActiveSession(sessions_.empty() ? nullptr : sessions_.back());
}

void SessionManager::renameSession(const TerminalSession& target, const std::string& name) {
    SessionRef record = session(target.id);
    // Looked up by id, so a copy of the record works; an unknown id is ignored.
    if (!record)
        return;
    // Cut to 128 graphemes, and the change counts as activity.
    record->name = prefixGraphemes(name, kMaxSessionNameCharacters);
    record->lastActivity = Clock::now();
    sessionChanged_.emit(record);
    saveAfter("Failed to save session rename: ", SessionStore::Asker::user);
}

void SessionManager::sessionDidChange(const TerminalSession& target) {
    if (SessionRef record = session(target.id))
        sessionChanged_.emit(record);
}

void SessionManager::selectSession(const TerminalSession& target) {
    if (SessionRef record = session(target.id))
        setActiveSession(record);
}

void SessionManager::selectSessionByIndex(int index) {
    // Out-of-range indices, negative ones included, are ignored.
    if (index >= 0 && static_cast<size_t>(index) < sessions_.size())
        setActiveSession(sessions_[static_cast<size_t>(index)]);
}

} // namespace vantorel

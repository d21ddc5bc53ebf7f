// Closing tabs from the tab bar, with its two questions.
#include "core/tabbar/TabCloseFlow.h"

#include "core/BidiIsolation.h"
#include "core/TerminalRegistry.h"
#include "core/TextLimits.h"

#include <glibmm/main.h>

namespace vantorel {

namespace {
// An empty id stands for "no session", so two moments without an active session compare as the
// same session.
std::string idOf(const SessionManager::SessionRef& session) {
    return session ? session->id : std::string();
}
} // namespace

TabCloseFlow::TabCloseFlow(SessionManager& manager) : TabCloseFlow(manager, Dependencies{}) {}

// The id is captured now, so a later signal for the same session leaves a question standing. An
// empty schedule is replaced by a one-shot Glib main-loop timeout that is delay.count()
// milliseconds long.
TabCloseFlow::TabCloseFlow(SessionManager& manager, Dependencies dependencies)
    : manager_(manager), deps_(std::move(dependencies)),
      activeSessionID_(idOf(manager.activeSession())) {
    if (!deps_.schedule)
        deps_.schedule = [](std::chrono::milliseconds delay, std::function<void()> fn) {
            Glib::signal_timeout().connect_once(std::move(fn),
                                                static_cast<unsigned>(delay.count()));
        };
    connections_ += manager_.signalActiveSessionChanged().connect(
        [this](const SessionManager::SessionRef&) { onActiveSessionChanged(); });
}

// The delayed close holds only a weak_ptr to alive_, which expires when this object goes, so a
// timer that fires later does nothing.
TabCloseFlow::~TabCloseFlow() {
    *alive_ = false;
}

// The tab is stored on every call, but the signal fires only when the dialog flips between shown
// and hidden. Replacing one asked tab with another emits nothing.
void TabCloseFlow::setAsking(std::optional<SessionTab> tab) {
    const bool shown = tab.has_value();
    tabToClose_ = std::move(tab);
    if (shown == showCloseDialog_)
        return;
    showCloseDialog_ = shown;
    closeDialogChanged_.emit();
}

void TabCloseFlow::onActiveSessionChanged() {
    const std::string id = idOf(manager_.activeSession());
    if (id == activeSessionID_)
        return;
    activeSessionID_ = id;
    // The question belonged to the session that was active: withdraw it.
    setAsking(std::nullopt);
}

void TabCloseFlow::closeTab(const SessionTab& tab) {
    // Only the claudeCode kind asks. A terminal with isClaudeDetected closes at once.
    if (tab.kind.kase == TabKind::Case::claudeCode) {
        setAsking(tab);
        return;
    }
    if (const auto session = manager_.activeSession())
        manager_.closeTab(tab, *session);
}

// Does nothing without a pending tab or an active session. The tab and the session are copied
// first because setAsking below clears tabToClose_ and the timer lambda must hold its own values.
// The tab closes in the session active now.
void TabCloseFlow::closeClaudeTab(bool saveFirst) {
    if (!tabToClose_)
        return;
    const auto active = manager_.activeSession();
    if (!active)
        return;
    const SessionTab tab = *tabToClose_;
    const TerminalSession session = *active;
    if (saveFirst) {
        TerminalRegistry& registry = deps_.registry ? *deps_.registry : TerminalRegistry::shared();
        registry.sendCommand(kExitCommand, tab.id);
        // Never cancelled: when Claude Code quits in time the main window has
        // closed the tab already, and closing a tab that is gone does nothing.
        std::weak_ptr<bool> alive = alive_;
        SessionManager* manager = &manager_;
        // After kExitGrace (2000 ms) the tab closes, unless the flow has been destroyed by then.
        deps_.schedule(kExitGrace, [alive, manager, tab, session] {
            if (!alive.expired())
                manager->closeTab(tab, session);
        });
    } else {
        manager_.closeTab(tab, session);
    }
    // Both answers hide the dialog.
    setAsking(std::nullopt);
}

void TabCloseFlow::cancelClaudeClose() {
    setAsking(std::nullopt);
}

void TabCloseFlow::keepFile() {
    // A copy: the call clears the manager's own decision.
    if (const auto pending = manager_.pendingFileCleanup())
        manager_.forceCloseTab(pending->tab, pending->session, std::nullopt);
}

// Same as keepFile, except that the pending path is passed where keepFile passes none.
void TabCloseFlow::discardFile() {
    if (const auto pending = manager_.pendingFileCleanup())
        manager_.forceCloseTab(pending->tab, pending->session, pending->path);
}

bool TabCloseFlow::asksAboutUnsavedText() const {
    const auto& pending = manager_.pendingFileCleanup();
    return pending &&
           pending->question == SessionManager::PendingFileCleanup::Question::unsavedText;
}

// The name is cut to kMaxProblemCharacters / 3 = 100 graphemes, with no ellipsis, and wrapped by
// BidiIsolation::isolate. Without a pending decision the name is empty.
std::string TabCloseFlow::unsavedTextTitle() const {
    const auto& pending = manager_.pendingFileCleanup();
    const std::string name = pending ? pending->tab.kind.filename : std::string();
    return "Save changes to " +
           BidiIsolation::isolate(prefixGraphemes(name, kMaxProblemCharacters / 3)) + "?";
}

std::string TabCloseFlow::unsavedTextMessage() const {
    const auto& pending = manager_.pendingFileCleanup();
    const std::string problem = pending ? pending->problem : std::string();
    // The problem is cut to 300 graphemes, and "…" is added only when the byte size shrank, so a
    // 400-character reason shows its first 300. An empty reason falls back to the default
    // sentence.
    std::string shown = prefixGraphemes(problem, kMaxProblemCharacters);
    if (shown.size() < problem.size())
        shown += "\u2026";
    return (shown.empty() ? std::string("Your changes are not saved.") : shown) +
           "\nSaving anyway writes your text as it is; discarding drops it.";
}

void TabCloseFlow::saveTextAnyway() {
    manager_.closePendingSavingAnyway();
}

void TabCloseFlow::discardText() {
    manager_.closePendingDiscardingText();
}

void TabCloseFlow::cancelKeepFile() {
    manager_.cancelPendingFileCleanup();
}

} // namespace vantorel

// The tab bar's closing rules: a Claude Code tab asks "Close Claude Code?"
// first and can type "/exit" before it closes; the session manager's pending
// keep-or-delete decision is answered through "Keep file?".
#pragma once

#include "core/ConnectionHolder.h"
#include "core/SessionManager.h"

#include <sigc++/signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class TerminalRegistry;

class TabCloseFlow {
  public:
    // How long Claude Code gets to quit after "/exit" before its tab closes.
    static constexpr std::chrono::milliseconds kExitGrace{2000};
    static constexpr const char* kExitCommand = "/exit";
    // Characters of the editor's reason shown in the unsaved-text question.
    static constexpr size_t kMaxProblemCharacters = 300;

    using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    struct Dependencies {
        TerminalRegistry* registry = nullptr; // nullptr: the shared registry
        Schedule schedule;                    // empty: a main-loop timer
    };

    explicit TabCloseFlow(SessionManager& manager);
    TabCloseFlow(SessionManager& manager, Dependencies dependencies);
    TabCloseFlow(const TabCloseFlow&) = delete;
    TabCloseFlow& operator=(const TabCloseFlow&) = delete;
    ~TabCloseFlow();

    // A Claude Code tab asks first; every other tab (a terminal with Claude
    // Code detected included) goes to the session manager at once.
    void closeTab(const SessionTab& tab);

    // "Close Claude Code?": "Save & Exit" (true), "Quit Now" (false), and
    // "Cancel" or any other dismissal.
    void closeClaudeTab(bool saveFirst);
    void cancelClaudeClose();
    const std::optional<SessionTab>& tabToClose() const { return tabToClose_; }
    bool showsCloseDialog() const { return showCloseDialog_; }
    sigc::signal<void()>& signalCloseDialogChanged() { return closeDialogChanged_; }

    // "Keep file?" shows while the session manager holds a decision.
    bool showsKeepFileDialog() const { return manager_.pendingFileCleanup().has_value(); }
    // Which question it is: the file's content, or text not on disk.
    bool asksAboutUnsavedText() const;
    // The unsaved-text question in words, bounded for a label.
    std::string unsavedTextTitle() const;
    std::string unsavedTextMessage() const;
    void keepFile();
    void discardFile();
    void cancelKeepFile();
    // "Save Anyway" and "Discard" of the unsaved-text question.
    void saveTextAnyway();
    void discardText();

  private:
    void setAsking(std::optional<SessionTab> tab);
    void onActiveSessionChanged();

    SessionManager& manager_;
    Dependencies deps_;
    std::optional<SessionTab> tabToClose_;
    bool showCloseDialog_ = false;
    std::string activeSessionID_;
    // Guards the delayed close against a flow that no longer exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    sigc::signal<void()> closeDialogChanged_;
    ConnectionHolder connections_;
};

} // namespace vantorel

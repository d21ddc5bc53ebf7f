// Does all the writing for one open document: load or create, auto-save after
// a pause, explicit saves, and save requests addressed to its path. It never
// writes over a file somebody else changed since it was read, and never writes
// a JSON document that does not parse.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "core/editor/AutoSaveDebounce.h"
#include "core/editor/DocumentFile.h"
#include "platform/GuardedWrite.h"

#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class MarkdownTextCoordinator {
  public:
    MarkdownTextCoordinator(std::string filePath, TimerScheduler& scheduler,
                            NotificationCenter& center = NotificationCenter::defaultCenter());
    ~MarkdownTextCoordinator();
    MarkdownTextCoordinator(const MarkdownTextCoordinator&) = delete;
    MarkdownTextCoordinator& operator=(const MarkdownTextCoordinator&) = delete;

    const std::string& filePath() const { return filePath_; }

    // JSON documents: set before load. A document whose file parsed when it
    // was loaded (or was created) is then written only while it parses.
    void setJsonDocument(bool json) { json_ = json; }

    // Reads the file, or creates it with the initial text; the result is
    // what the view shows. Loading is not a change and starts no auto-save.
    const DocumentFile::Loaded& load(const std::string& initialText);
    // An existing file that is no UTF-8 text is shown but never written.
    bool isReadOnly() const { return readOnly_; }
    // One line for the view when the document cannot be written as it
    // stands; empty otherwise.
    const std::string& problem() const { return problem_; }
    sigc::signal<void()>& signalProblemChanged() { return problemChanged_; }

    // The view's current text; cleared when the view goes away.
    void setTextSource(std::function<std::string()> source) { textSource_ = std::move(source); }
    // Replaces the view's text without counting as a user change (reload).
    void setTextSink(std::function<void(const std::string&)> sink) { textSink_ = std::move(sink); }
    // Called after each explicit save (the editor's saved mark).
    void setOnSave(std::function<void()> onSave) { onSave_ = std::move(onSave); }

    // The application's Auto-Save switch and Save Delay. Switched off, a
    // change waits for an explicit save, or for the tab to close.
    void setAutoSave(bool enabled, std::chrono::milliseconds delay);
    bool autoSaves() const { return autoSaveEnabled_; }
    std::chrono::milliseconds autoSaveDelay() const { return autoSave_.delay(); }

    // Every user change: restarts the auto-save wait.
    void textDidChange();
    // Writes the text now; a failure is logged and the next save tries
    // again. True when the text is on disk. Refused while the file on disk
    // differs from what this editor last read or wrote (see hasConflict).
    // Claude Code's global file is written only under Claude Code's lock;
    // while Claude Code holds it, the save is tried again from the main loop
    // (see isWaitingForLock), up to the lock's wait limit.
    bool save();
    // The view's own save command: saves and, when the write worked, reports
    // it through onSave (a failed write never shows as saved).
    void saveCommand();
    bool lastSaveSucceeded() const { return lastSaveOk_; }

    // Another program changed the file since this editor read or wrote it;
    // nothing is written until the user reloads or keeps their own text.
    bool hasConflict() const { return conflict_; }
    // Shows the file as it is on disk now, dropping the unsaved text.
    bool reloadFromDisk();
    // Writes this editor's text over the changed file.
    bool keepMine();
    // The user's answer when closing or renaming with text not on disk:
    // writes the text whatever the file holds now, even JSON that does not
    // parse. False (with the reason as the problem) when the write failed.
    bool saveAnyway();
    // The other answer: the text not on disk is dropped and the view shows
    // the file as it is.
    void discardPending();

    // Writes text not yet on disk, but only onto a file that still exists:
    // a file removed under the editor is not brought back unasked. True when
    // the editor still holds text the file lacks (the write was refused, or
    // the file is gone); problem() then says why.
    bool flushPending();
    bool hasPendingChanges() const { return autoSave_.isPending(); }
    // A save waits for Claude Code to release its lock on the file.
    bool isWaitingForLock() const { return lockRetry_.connected(); }
    // The file moved or was removed under this editor: no further writes.
    void detach();

  private:
    // True (and the reason shown) when the text must not be written as JSON.
    bool refusesAsJson(const std::string& text);
    bool saveNow(bool announce);
    // Writes text only while the file still holds `over`. `again` repeats
    // the caller's request once Claude Code's lock may be free.
    bool write(const std::string& text, const GuardedWrite::Seen& over,
               std::function<void()> again);
    bool waitForLock(std::function<void()> again);
    void stopWaitingForLock();
    // For callers that need the answer now: the wait shows as the problem.
    void sayWhileWaitingForLock();
    bool overwrite(bool evenInvalidJson);
    void setConflict(bool conflict);
    void setSaveProblem(std::string problem);
    void refreshProblem();
    void handleSaveNotification(const NotificationCenter::Object& object);

    std::string filePath_;
    TimerScheduler& scheduler_;
    AutoSaveDebounce autoSave_;
    std::function<std::string()> textSource_;
    std::function<void(const std::string&)> textSink_;
    std::function<void()> onSave_;
    DocumentFile::Loaded loaded_;
    // The file's content as this editor last read or wrote it; nothing when
    // no file was there.
    std::optional<std::string> onDisk_;
    bool json_ = false;
    bool autoSaveEnabled_ = true;
    bool guardJson_ = false;
    bool readOnly_ = false;
    bool detached_ = false;
    bool lastSaveOk_ = false;
    bool unsaved_ = false;
    bool conflict_ = false;
    std::string loadProblem_; // the file cannot be edited at all
    std::string saveProblem_; // why the last save was refused
    std::string problem_;
    sigc::signal<void()> problemChanged_;
    sigc::connection lockRetry_;
    int lockAttempts_ = 0;
    std::chrono::milliseconds lockWaited_{0};
    ConnectionHolder connections_;
};

} // namespace vantorel

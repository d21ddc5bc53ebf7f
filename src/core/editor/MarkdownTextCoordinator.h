// Does all the writing for one open document: load or create, auto-save after
// a pause, explicit saves, and save requests addressed to its path.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "core/editor/AutoSaveDebounce.h"
#include "core/editor/DocumentFile.h"

#include <functional>
#include <string>

namespace vantorel {

class MarkdownTextCoordinator {
  public:
    MarkdownTextCoordinator(std::string filePath, TimerScheduler& scheduler,
                            NotificationCenter& center = NotificationCenter::defaultCenter());
    MarkdownTextCoordinator(const MarkdownTextCoordinator&) = delete;
    MarkdownTextCoordinator& operator=(const MarkdownTextCoordinator&) = delete;

    const std::string& filePath() const { return filePath_; }

    // Reads the file, or creates it with the initial text; the result is
    // what the view shows. Loading is not a change and starts no auto-save.
    const DocumentFile::Loaded& load(const std::string& initialText);
    // An existing file that is no UTF-8 text is shown but never written.
    bool isReadOnly() const { return readOnly_; }
    // One line for the view when the file could not be opened; empty otherwise.
    const std::string& problem() const { return problem_; }

    // The view's current text; cleared when the view goes away.
    void setTextSource(std::function<std::string()> source) { textSource_ = std::move(source); }
    // Called after each explicit save (the editor's saved mark).
    void setOnSave(std::function<void()> onSave) { onSave_ = std::move(onSave); }

    // Every user change: restarts the auto-save wait.
    void textDidChange();
    // Writes the text now; a failure is logged and the next save tries
    // again. True when the text is on disk.
    bool save();
    // The view's own save command: saves and, when the write worked, reports
    // it through onSave (a failed write never shows as saved).
    void saveCommand();
    bool lastSaveSucceeded() const { return lastSaveOk_; }
    // Writes text still waiting for its auto-save, but only onto a file that
    // still exists: a document closed and removed is not brought back.
    void flushPending();
    bool hasPendingChanges() const { return autoSave_.isPending(); }
    // The file moved or was removed under this editor: no further writes.
    void detach();

  private:
    void handleSaveNotification(const NotificationCenter::Object& object);

    std::string filePath_;
    AutoSaveDebounce autoSave_;
    std::function<std::string()> textSource_;
    std::function<void()> onSave_;
    DocumentFile::Loaded loaded_;
    bool readOnly_ = false;
    bool detached_ = false;
    bool lastSaveOk_ = false;
    std::string problem_;
    ConnectionHolder connections_;
};

} // namespace vantorel

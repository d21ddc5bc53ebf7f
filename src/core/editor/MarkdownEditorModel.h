// The document editor around the text: its command bar's rename, write and
// remove commands, the rename field, the delete question and the saved mark.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "core/SessionManager.h"
#include "core/editor/EditorCommand.h"
#include "core/editor/MarkdownTextCoordinator.h"
#include "core/editor/TimerScheduler.h"

#include <sigc++/signal.h>

#include <chrono>
#include <optional>
#include <string>

namespace vantorel {

class MarkdownEditorModel {
  public:
    static constexpr std::chrono::milliseconds kSavedFlashDuration{1500};

    struct Dependencies {
        SessionManager& sessionManager;
        TimerScheduler& scheduler = TimerScheduler::mainLoop();
        NotificationCenter& center = NotificationCenter::defaultCenter();
    };

    // The document's path is fixed here, from the tab and the session's
    // folder at this moment; the editor keeps addressing that file when the
    // session's folder later follows its terminals elsewhere.
    MarkdownEditorModel(Dependencies deps, SessionTab tab, std::string sessionId,
                        const std::string& workingDirectory);
    MarkdownEditorModel(const MarkdownEditorModel&) = delete;
    MarkdownEditorModel& operator=(const MarkdownEditorModel&) = delete;

    const std::string& filename() const { return tab_.kind.filename; }
    const std::string& filePath() const { return text_.filePath(); }
    MarkdownTextCoordinator& text() { return text_; }
    // Loads or creates the document; the text the view starts with.
    const DocumentFile::Loaded& load();

    bool isRenaming() const { return isRenaming_; }
    const std::string& newName() const { return newName_; }
    bool showDeleteConfirm() const { return showDeleteConfirm_; }
    bool savedFlash() const { return savedFlash_; }

    void run(EditorCommand command);
    // ":rn" and the rename notification: the field starts with the current name.
    void startRename();
    void setNewName(const std::string& name);
    void cancelRename() { setRenaming(false); }
    // Return in the rename field. May close this editor's tab: the caller
    // must not touch the editor afterwards.
    void performRename();
    // ":w": asks every editor of this path to save, then shows the mark.
    void writeCommand();
    // A rename asked while the text is not on disk waits for one of these
    // answers. The first two may close this editor's tab.
    bool asksAboutUnsavedRename() const { return unsavedRename_.has_value(); }
    void renameSavingAnyway();
    void renameDiscardingText();
    void cancelUnsavedRename();
    void requestDelete() { setShowDeleteConfirm(true); }
    void cancelDelete() { setShowDeleteConfirm(false); }
    // "Delete" in the question. Closes the tab: the caller must not touch
    // the editor afterwards.
    void confirmDelete();
    // The two answers when the file changed on disk under unsaved text.
    void reloadDocument() { text_.reloadFromDisk(); }
    void keepMyVersion() {
        if (text_.keepMine())
            flashSaved();
    }
    // Shows " saved"; the first pending reset hides it, later calls do not
    // extend it.
    void flashSaved();

    sigc::signal<void(bool)>& signalRenamingChanged() { return renamingChanged_; }
    sigc::signal<void(const std::string&)>& signalNewNameChanged() { return newNameChanged_; }
    sigc::signal<void(bool)>& signalDeleteConfirmChanged() { return deleteConfirmChanged_; }
    sigc::signal<void(bool)>& signalSavedFlashChanged() { return savedFlashChanged_; }
    sigc::signal<void(bool)>& signalUnsavedRenameChanged() { return unsavedRenameChanged_; }

  private:
    void setRenaming(bool value);
    void setShowDeleteConfirm(bool value);
    void setSavedFlash(bool value);
    void setUnsavedRename(std::optional<std::string> name);
    // Moves the file to `name` beside it and reopens it in a new tab.
    void moveTo(const std::string& name);
    // The session holding the tab now; none once it left.
    SessionManager::SessionRef owningSession() const;
    // Closes this editor's tab in its session and returns that session.
    SessionManager::SessionRef closeOwnTab();

    Dependencies deps_;
    SessionTab tab_;
    std::string sessionId_;
    MarkdownTextCoordinator text_;
    bool isRenaming_ = false;
    std::string newName_;
    bool showDeleteConfirm_ = false;
    bool savedFlash_ = false;
    std::optional<std::string> unsavedRename_; // the name waiting for the answer

    sigc::signal<void(bool)> renamingChanged_;
    sigc::signal<void(const std::string&)> newNameChanged_;
    sigc::signal<void(bool)> deleteConfirmChanged_;
    sigc::signal<void(bool)> savedFlashChanged_;
    sigc::signal<void(bool)> unsavedRenameChanged_;
    ConnectionHolder connections_;
};

} // namespace vantorel

// The document editor's commands and state.
#include "core/editor/MarkdownEditorModel.h"

#include "base/VRLog.h"
#include "core/editor/DocumentNaming.h"
#include "platform/FileIO.h"

namespace vantorel {

// text_'s initializer reads tab_.kind, so tab_ must be declared before text_.
MarkdownEditorModel::MarkdownEditorModel(Dependencies deps, SessionTab tab, std::string sessionId,
                                         const std::string& workingDirectory)
    : deps_(deps), tab_(std::move(tab)), sessionId_(std::move(sessionId)),
      text_(DocumentNaming::documentPath(tab_.kind, workingDirectory), deps.scheduler,
            deps.center) {
    text_.setOnSave([this] { flashSaved(); });
    text_.setJsonDocument(tab_.kind.kase == TabKind::Case::json);
    connections_ += deps_.sessionManager.signalTabClosing().connect(
        [this](SessionManager::TabClosing& closing) {
            // Every editor sees every closing tab and answers only for its own.
            if (closing.tab.id != tab_.id)
                return;
            using Intent = SessionManager::TabClosing::Intent;
            switch (closing.intent) {
            case Intent::flush:
                // flushPending returns true when typed text could not be written. False means
                // nothing is held and the close goes ahead.
                if (!text_.flushPending())
                    return;
                break;
            case Intent::saveAnyway:
                // saveAnyway returns true when the write succeeded.
                if (text_.saveAnyway())
                    return;
                break;
            case Intent::discard:
                text_.discardPending();
                return;
            }
            // Reached only when text is still unwritten: the close request is told so, with the
            // reason.
            closing.holdsUnsavedText = true;
            closing.problem = text_.problem();
            VRLog::info("Not closing " + filePath() +
                        " yet: changes that were not saved: " + text_.problem());
        });
    connections_ += deps_.center.observe(
        Notifications::renameFile, [this](const NotificationCenter::Object&) { startRename(); });
}

const DocumentFile::Loaded& MarkdownEditorModel::load() {
    // A file that does not exist yet starts with the kind's initial text.
    return text_.load(DocumentNaming::initialText(tab_.kind));
}

void MarkdownEditorModel::run(EditorCommand command) {
    switch (command) {
    case EditorCommand::rename:
        return startRename();
    case EditorCommand::write:
        return writeCommand();
    case EditorCommand::remove:
        return requestDelete();
    }
}

void MarkdownEditorModel::startRename() {
    // The name field is seeded with the current name, so confirming it unchanged does nothing.
    setNewName(filename());
    setRenaming(true);
}

void MarkdownEditorModel::setNewName(const std::string& name) {
    if (name == newName_)
        return;
    newName_ = name;
    newNameChanged_.emit(newName_);
}

void MarkdownEditorModel::performRename() {
    // The name is copied first, because setRenaming emits a signal whose handlers may call
    // setNewName.
    const std::string name = newName_;
    setRenaming(false);
    switch (DocumentNaming::checkRename(name, filename())) {
    case DocumentNaming::RenameCheck::unchanged:
        return;
    case DocumentNaming::RenameCheck::unsafe:
        VRLog::error("Unsafe rename blocked: " + name);
        return;
    case DocumentNaming::RenameCheck::allowed:
        break;
    }
    // The moved file must carry what was typed since the last auto-save;
    // text that could not be written waits for the user's answer.
    if (text_.flushPending()) {
        // No move happens yet. The emitted signal lets the editor ask whether to save anyway or
        // discard.
        setUnsavedRename(name);
        return;
    }
    moveTo(name);
}

void MarkdownEditorModel::renameSavingAnyway() {
    // The pending name is cleared before acting, so the question closes whatever the outcome.
    const auto name = unsavedRename_;
    setUnsavedRename(std::nullopt);
    // A failed write leaves the file and the tab as they are, the editor
    // saying why.
    if (name && text_.saveAnyway())
        moveTo(*name);
}

void MarkdownEditorModel::renameDiscardingText() {
    const auto name = unsavedRename_;
    setUnsavedRename(std::nullopt);
    if (!name)
        return;
    // The unwritten text is dropped, and the file moves as last written.
    text_.discardPending();
    moveTo(*name);
}

void MarkdownEditorModel::cancelUnsavedRename() {
    setUnsavedRename(std::nullopt);
}

void MarkdownEditorModel::setUnsavedRename(std::optional<std::string> name) {
    if (name == unsavedRename_)
        return;
    unsavedRename_ = std::move(name);
    unsavedRenameChanged_.emit(unsavedRename_.has_value());
}

void MarkdownEditorModel::moveTo(const std::string& name) {
    // The new name stays in the current file's folder.
    const std::string target = DocumentNaming::appendComponent(FileIO::folderOf(filePath()), name);
    // An existing target makes the move fail. The file and the tab then stay as they are.
    if (auto moved = DocumentFile::moveWithoutReplacing(filePath(), target); !moved) {
        VRLog::error("Failed to rename file: " + moved.error());
        return;
    }
    // The text model stops writing to the old path before the tab closes.
    text_.detach();
    // A local reference is kept because closeOwnTab destroys this editor and deps_ with it.
    SessionManager& manager = deps_.sessionManager;
    if (auto session = closeOwnTab())
        manager.addTab(TabKind::markdown(name, target), *session, false);
}

void MarkdownEditorModel::writeCommand() {
    // The flash depends on lastSaveSucceeded() as read right after posting.
    deps_.center.post(Notifications::mdEditorSave, filePath());
    if (text_.lastSaveSucceeded())
        flashSaved();
}

void MarkdownEditorModel::confirmDelete() {
    // The question is hidden before the file goes.
    setShowDeleteConfirm(false);
    (void)DocumentFile::remove(filePath()); // a failure is not reported
    // Only a file really gone stops the editor writing: one that is still
    // there may stay open behind the keep-or-delete question.
    if (!DocumentFile::exists(filePath()))
        text_.detach();
    closeOwnTab();
}

void MarkdownEditorModel::flashSaved() {
    setSavedFlash(true);
    // Each flash starts its own timer, so an earlier timer can clear a later flash early.
    connections_ += deps_.scheduler.runAfter(kSavedFlashDuration, [this] { setSavedFlash(false); });
}

void MarkdownEditorModel::setRenaming(bool value) {
    // Equal values emit nothing, here and in the other setters.
    if (value == isRenaming_)
        return;
    isRenaming_ = value;
    renamingChanged_.emit(value);
}

void MarkdownEditorModel::setShowDeleteConfirm(bool value) {
    if (value == showDeleteConfirm_)
        return;
    showDeleteConfirm_ = value;
    deleteConfirmChanged_.emit(value);
}

void MarkdownEditorModel::setSavedFlash(bool value) {
    if (value == savedFlash_)
        return;
    savedFlash_ = value;
    savedFlashChanged_.emit(value);
}

SessionManager::SessionRef MarkdownEditorModel::closeOwnTab() {
    auto session = owningSession();
    if (!session)
        return nullptr;
    // Closing the tab tears this editor down: nothing of it is touched after.
    SessionManager& manager = deps_.sessionManager;
    // A copy, because closeTab destroys this editor and tab_ with it.
    const SessionTab tab = tab_;
    manager.closeTab(tab, *session);
    return session;
}

SessionManager::SessionRef MarkdownEditorModel::owningSession() const {
    // nullptr when the session is gone or no longer lists this tab.
    auto session = deps_.sessionManager.session(sessionId_);
    if (!session)
        return nullptr;
    for (const auto& tab : deps_.sessionManager.tabs(*session))
        if (tab.id == tab_.id)
            return session;
    return nullptr;
}

} // namespace vantorel

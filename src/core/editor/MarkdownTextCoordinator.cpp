// The document editor's writer.
#include "core/editor/MarkdownTextCoordinator.h"

#include "core/VRLog.h"

namespace vantorel {

MarkdownTextCoordinator::MarkdownTextCoordinator(std::string filePath, TimerScheduler& scheduler,
                                                 NotificationCenter& center)
    : filePath_(std::move(filePath)), autoSave_(scheduler, [this] { save(); }) {
    connections_ += center.observe(
        Notifications::mdEditorSave,
        [this](const NotificationCenter::Object& object) { handleSaveNotification(object); });
}

const DocumentFile::Loaded& MarkdownTextCoordinator::load(const std::string& initialText) {
    loaded_ = DocumentFile::loadOrCreate(filePath_, initialText);
    switch (loaded_.state) {
    case DocumentFile::Loaded::State::createFailed:
        VRLog::error("Failed to create new markdown file: " + loaded_.error);
        break;
    case DocumentFile::Loaded::State::unreadable:
        // Whatever the view shows here is not the file: saving it would
        // destroy the real content.
        readOnly_ = true;
        problem_ = "Cannot edit this file (" + loaded_.error + "); it is left unchanged.";
        VRLog::error("Failed to open markdown file " + filePath_ + ": " + loaded_.error);
        break;
    case DocumentFile::Loaded::State::loaded:
    case DocumentFile::Loaded::State::created:
        break;
    }
    return loaded_;
}

void MarkdownTextCoordinator::textDidChange() {
    if (readOnly_ || detached_)
        return;
    autoSave_.restart();
}

bool MarkdownTextCoordinator::save() {
    lastSaveOk_ = false;
    if (!textSource_ || readOnly_ || detached_)
        return false;
    if (auto written = DocumentFile::save(filePath_, textSource_()); !written) {
        VRLog::error("Failed to save markdown file " + filePath_ + ": " + written.error());
        return false;
    }
    lastSaveOk_ = true;
    return true;
}

void MarkdownTextCoordinator::saveCommand() {
    if (save() && onSave_)
        onSave_();
}

void MarkdownTextCoordinator::flushPending() {
    if (!autoSave_.isPending())
        return;
    autoSave_.cancel();
    if (DocumentFile::exists(filePath_))
        save();
}

void MarkdownTextCoordinator::detach() {
    autoSave_.cancel();
    detached_ = true;
}

void MarkdownTextCoordinator::handleSaveNotification(const NotificationCenter::Object& object) {
    if (object && *object == filePath_)
        saveCommand();
}

} // namespace vantorel

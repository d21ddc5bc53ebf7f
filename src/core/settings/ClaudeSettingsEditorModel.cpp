// The Claude Code settings editor's behaviour.
#include "core/settings/ClaudeSettingsEditorModel.h"

#include "core/settings/ProjectCommands.h"

namespace vantorel {

ClaudeSettingsEditorModel::ClaudeSettingsEditorModel(
    ConfigEditorTarget target, const std::optional<std::string>& workingDirectory)
    : manager_(target, workingDirectory), workingDirectory_(workingDirectory) {}

// A dirty buffer is not reloaded, but both scans still run on every appearance.
void ClaudeSettingsEditorModel::appear() {
    // Coming back to a tab with unsaved edits keeps them.
    if (!manager_.isDirty())
        manager_.load();
    scanCommands();
    scanExtraConfigs();
}

// The manager's setter emits only on a real change, yet markDirty runs every time, so assigning
// the same value still marks the buffer dirty; setModel also records the model as touched.
void ClaudeSettingsEditorModel::editModel(const std::string& model) {
    manager_.setModel(model);
    manager_.markDirty();
}

void ClaudeSettingsEditorModel::editAllow(const std::vector<std::string>& list) {
    manager_.setAllowPermissions(list);
    manager_.markDirty();
}

void ClaudeSettingsEditorModel::editDeny(const std::vector<std::string>& list) {
    manager_.setDenyPermissions(list);
    manager_.markDirty();
}

void ClaudeSettingsEditorModel::editEnv(const KeyValueList& list) {
    manager_.setEnvVars(list);
    manager_.markDirty();
}

// A save with no file on disk writes every field. The load then replaces the snapshot with what
// was written.
void ClaudeSettingsEditorModel::createAndLoad() {
    manager_.save();
    if (!manager_.lastError())
        manager_.load();
}

// Without a working directory this does nothing. A template failure lands in the manager's
// lastError, which the editor shows outside the save bar while the buffer is clean.
void ClaudeSettingsEditorModel::createCommandStructure() {
    if (!workingDirectory_)
        return;
    if (auto created = ProjectCommands::createTemplates(workingDirectory_); !created) {
        manager_.setLastError(created.error());
        return;
    }
    scanCommands();
}

// A failed scan leaves both fields unchanged and emits nothing. The signal fires only when the
// flag or the list differs from before.
void ClaudeSettingsEditorModel::scanCommands() {
    const auto scan = ProjectCommands::scan(workingDirectory_);
    if (!scan)
        return;
    const bool existedBefore = commandsExist_;
    const auto filesBefore = commandFiles_;
    commandsExist_ = scan->exists;
    // A folder that vanished keeps its last list, which is not shown.
    if (scan->exists)
        commandFiles_ = scan->files;
    if (existedBefore != commandsExist_ || filesBefore != commandFiles_)
        commandsChanged_.emit();
}

// Emits only when the found entries differ from the stored ones.
void ClaudeSettingsEditorModel::scanExtraConfigs() {
    auto found = CompanionFiles::scan(manager_.target(), workingDirectory_);
    if (found == extraConfigFiles_)
        return;
    extraConfigFiles_ = std::move(found);
    extraChanged_.emit();
}

} // namespace vantorel

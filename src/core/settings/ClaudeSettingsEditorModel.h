// What the Claude Code settings editor shows and does, apart from drawing:
// the edit buffer, the scope's texts and badges, the project's commands and
// the companion files, and the edits the controls write.
#pragma once

#include "core/settings/ClaudeSettingsChoices.h"
#include "core/settings/CompanionFiles.h"
#include "core/settings/ClaudeSettingsManager.h"

#include <sigc++/signal.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeSettingsEditorModel {
  public:
    ClaudeSettingsEditorModel(ConfigEditorTarget target,
                              const std::optional<std::string>& workingDirectory);

    ClaudeSettingsManager& manager() { return manager_; }
    const ClaudeSettingsManager& manager() const { return manager_; }
    bool isProject() const { return manager_.target() == ConfigEditorTarget::claudeProject; }
    const std::optional<std::string>& workingDirectory() const { return workingDirectory_; }

    // Each time the editor comes on screen: the settings (unless unsaved
    // edits are waiting), the commands, the companion files.
    void appear();

    // Edits from the controls: assign, then mark dirty, with no comparison.
    void editModel(const std::string& model);
    void editAllow(const std::vector<std::string>& list);
    void editDeny(const std::vector<std::string>& list);
    void editEnv(const KeyValueList& list);

    // "Create File": save, then load, but only after a save that worked: a
    // failed one keeps the edits and its message.
    void createAndLoad();
    void createCommandStructure();
    void scanCommands();
    void scanExtraConfigs();

    std::string title() const { return ClaudeSettingsChoices::title(manager_.target()); }
    std::vector<ClaudeSettingsChoices::ModelChoice> modelChoices() const {
        return ClaudeSettingsChoices::models(manager_.target());
    }
    bool showsCreateFile() const { return isProject() && !manager_.fileExists(); }
    bool showsModelBadge() const { return isProject() && manager_.model().empty(); }
    bool showsPermissionsBadge() const {
        return isProject() && manager_.allowPermissions().empty() &&
               manager_.denyPermissions().empty();
    }
    bool showsEnvBadge() const { return isProject() && manager_.envVars().empty(); }
    // The save bar shows the error while dirty; otherwise the editor shows
    // it on a line of its own, so no failure goes unseen.
    std::optional<std::string> errorOutsideSaveBar() const {
        return manager_.isDirty() ? std::nullopt : manager_.lastError();
    }

    bool commandsExist() const { return commandsExist_; }
    const std::vector<std::string>& commandFiles() const { return commandFiles_; }
    const std::vector<CompanionFiles::Entry>& extraConfigFiles() const { return extraConfigFiles_; }

    sigc::signal<void()>& signalCommandsChanged() { return commandsChanged_; }
    sigc::signal<void()>& signalExtraConfigFilesChanged() { return extraChanged_; }

  private:
    ClaudeSettingsManager manager_;
    std::optional<std::string> workingDirectory_;
    bool commandsExist_ = false;
    std::vector<std::string> commandFiles_;
    std::vector<CompanionFiles::Entry> extraConfigFiles_;
    sigc::signal<void()> commandsChanged_;
    sigc::signal<void()> extraChanged_;
};

} // namespace vantorel

// Editing and saving the application's configuration.
#include "core/settings/VantorelSettingsModel.h"

#include "core/ShellPath.h"
#include "core/settings/HomeFolderRule.h"

namespace vantorel {

namespace {
// Takes each key from `edited` where it differs from `baseline`, else from `current`.
VantorelConfig merged(const VantorelConfig& current, const VantorelConfig& baseline,
                      const VantorelConfig& edited) {
    // Starting from the file's current values means any field not passed to take keeps what the
    // file holds now.
    VantorelConfig out = current;
    // Only a key the user changed since the last load or save overwrites the file's value.
    // Example: the baseline skin is "a", the skin selector wrote "b" to the file, and the editor
    // left it at "a", so the result keeps "b".
    const auto take = [&](auto member) {
        if (edited.*member != baseline.*member)
            out.*member = edited.*member;
    };
    take(&VantorelConfig::allowedDirectories);
    take(&VantorelConfig::blockedCommands);
    take(&VantorelConfig::claudeConfigPath);
    take(&VantorelConfig::claudeProjectsPath);
    take(&VantorelConfig::autoSaveMarkdown);
    take(&VantorelConfig::autoSaveDelaySeconds);
    take(&VantorelConfig::deleteEmptyMarkdownOnClose);
    take(&VantorelConfig::sessionColorPalette);
    take(&VantorelConfig::defaultShell);
    take(&VantorelConfig::terminalFontSize);
    take(&VantorelConfig::homeDirectory);
    take(&VantorelConfig::activeSkinID);
    return out;
}
} // namespace

// manager_ is declared before baseline_, so it is constructed first and its config is ready to
// copy here.
VantorelSettingsModel::VantorelSettingsModel() : baseline_(manager_.config()) {}

void VantorelSettingsModel::edit(const std::function<void(VantorelConfig&)>& change) {
    manager_.edit(change);
    // The copy is marked dirty even when the change leaves the config as it was.
    manager_.markDirty();
}

void VantorelSettingsModel::editHomeDirectory(const std::string& text) {
    edit([&](VantorelConfig& c) {
        // Only a fully empty text removes the key; whitespace-only text is stored as typed.
        c.homeDirectory = text.empty() ? std::nullopt : std::optional<std::string>(text);
    });
}

void VantorelSettingsModel::load() {
    manager_.load();
    // Resetting the baseline makes the next save compare edits against what was just read.
    baseline_ = manager_.config();
}

void VantorelSettingsModel::save() {
    // The file is read again here so that keys other writers changed since loading take part in
    // the merge.
    const VantorelConfig next = merged(VantorelConfig::load(), baseline_, manager_.config());
    manager_.setConfig(next);
    manager_.save();
    // While the manager still reports dirty after saving, the old baseline stays, so these edits
    // still count as changed at the next save.
    if (!manager_.isDirty())
        baseline_ = next;
}

void VantorelSettingsModel::revert() {
    manager_.revert();
}

std::string VantorelSettingsModel::configPathText() {
    return HomeFolderRule::abbreviated(VantorelConfig::configURL());
}

std::vector<std::string> VantorelSettingsModel::shellOptions() {
    // Read afresh: a shell installed while the application runs shows up.
    return installedShells();
}

} // namespace vantorel

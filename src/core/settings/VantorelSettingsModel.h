// What the application settings editor does apart from drawing: edits to
// the working copy of "config.json" through VantorelConfigManager, and a save
// that keeps keys other parts of the application wrote meanwhile.
#pragma once

#include "core/config/VantorelConfigManager.h"

#include <functional>
#include <string>
#include <vector>

namespace vantorel {

class VantorelSettingsModel {
  public:
    VantorelSettingsModel();

    VantorelConfigManager& manager() { return manager_; }
    const VantorelConfig& config() const { return manager_.config(); }

    // Every edit writes the working copy, then marks it dirty (no comparison).
    void edit(const std::function<void(VantorelConfig&)>& change);
    // The home directory field: an empty text leaves the key out.
    void editHomeDirectory(const std::string& text);
    std::string homeDirectoryText() const { return config().homeDirectory.value_or(""); }

    // Reads the file afresh.
    void load();
    // Each time the editor comes on screen: load, unless unsaved edits wait.
    void appear() {
        if (!manager_.isDirty())
            load();
    }
    // Writes the working copy; keys the user did not change here take what
    // the file holds now (the skin selector and the status bar write
    // "activeSkinID" and "homeDirectory" themselves).
    void save();
    void revert();

    // The config file's path with a leading home folder shown as "~".
    static std::string configPathText();

    // The shells of /etc/shells that exist here.
    static std::vector<std::string> shellOptions();

  private:
    VantorelConfigManager manager_;
    VantorelConfig baseline_; // as last loaded or saved
};

} // namespace vantorel

// The editing state behind the application settings editor: a working copy of
// the configuration, the copy last loaded or saved, a dirty flag and an error line.
#pragma once

#include "core/config/VantorelConfig.h"

#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class VantorelConfigManager {
  public:
    // Loads "config.json" once for both copies.
    VantorelConfigManager();
    VantorelConfigManager(const VantorelConfigManager&) = delete;
    VantorelConfigManager& operator=(const VantorelConfigManager&) = delete;

    const VantorelConfig& config() const { return config_; }
    bool isDirty() const { return isDirty_; }
    const std::optional<std::string>& lastError() const { return lastError_; }

    // Writes the working copy; the editor calls markDirty() after each edit.
    void setConfig(const VantorelConfig& config);
    void edit(const std::function<void(VantorelConfig&)>& change);

    // Takes the file as VantorelConfig::load() gives it (while the app runs:
    // as last read on the worker or saved) into both copies; clean.
    void load();
    // Writes the keys edited since the last load or save onto the file as
    // it is now (other writers' keys stay) and asks every terminal to
    // re-apply its look. A failed write keeps the manager dirty and sets
    // lastError.
    void save();
    // Back to the copy last loaded or saved, without reading the file.
    void revert();
    void markDirty() { setDirty(true); }

    sigc::signal<void(const VantorelConfig&)>& signalConfigChanged() { return configChanged_; }
    sigc::signal<void(bool)>& signalIsDirtyChanged() { return dirtyChanged_; }
    sigc::signal<void(const std::optional<std::string>&)>& signalLastErrorChanged() {
        return lastErrorChanged_;
    }

  private:
    void setDirty(bool dirty);
    void setLastError(std::optional<std::string> error);

    VantorelConfig config_;
    bool isDirty_ = false;
    std::optional<std::string> lastError_;
    VantorelConfig savedConfig_;
    sigc::signal<void(const VantorelConfig&)> configChanged_;
    sigc::signal<void(bool)> dirtyChanged_;
    sigc::signal<void(const std::optional<std::string>&)> lastErrorChanged_;
};

} // namespace vantorel

// Load, save, revert and the dirty and error state of the settings editor's copy.
#include "core/config/VantorelConfigManager.h"

#include "core/NotificationCenter.h"
#include "core/config/VantorelConfigWriter.h"

namespace vantorel {

VantorelConfigManager::VantorelConfigManager()
    : config_(VantorelConfig::load()), savedConfig_(config_) {}

void VantorelConfigManager::setConfig(const VantorelConfig& config) {
    if (config == config_)
        return;
    config_ = config;
    configChanged_.emit(config_);
}

void VantorelConfigManager::edit(const std::function<void(VantorelConfig&)>& change) {
    VantorelConfig next = config_;
    change(next);
    setConfig(next);
}

void VantorelConfigManager::setDirty(bool dirty) {
    if (dirty == isDirty_)
        return;
    isDirty_ = dirty;
    dirtyChanged_.emit(isDirty_);
}

void VantorelConfigManager::setLastError(std::optional<std::string> error) {
    if (error == lastError_)
        return;
    lastError_ = std::move(error);
    lastErrorChanged_.emit(lastError_);
}

void VantorelConfigManager::load() {
    VantorelConfig loaded = VantorelConfig::load();
    savedConfig_ = loaded;
    setConfig(loaded);
    setDirty(false);
    setLastError(std::nullopt);
}

void VantorelConfigManager::save() {
    auto saved = VantorelConfigWriter::saveChanges(savedConfig_, config_);
    if (!saved) {
        // The file keeps its old content, so the edits are still unsaved.
        setLastError(saved.error());
        return;
    }
    // Keys other writers changed meanwhile show as they are now.
    savedConfig_ = *saved;
    setConfig(*saved);
    setDirty(false);
    setLastError(std::nullopt);
    NotificationCenter::defaultCenter().post(Notifications::themeChanged);
}

void VantorelConfigManager::revert() {
    setConfig(savedConfig_);
    setDirty(false);
    setLastError(std::nullopt);
}

} // namespace vantorel

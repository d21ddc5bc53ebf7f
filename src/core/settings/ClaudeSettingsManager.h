// The editing buffer of one Claude Code settings file (the user's
// "~/.claude/settings.json" or a project's ".claude/settings.local.json"):
// the default model, the allow and deny lists and the environment variables.
// The file belongs to Claude Code, which writes it too (an "always allow"
// answer adds to the allow list): a save reads it afresh and lays the user's
// edits onto it entry by entry (list items added or removed, env keys added,
// changed or removed), so every entry another program wrote survives.
#pragma once

#include "core/settings/KeyValuePair.h"
#include "models/ConfigEditorTarget.h"

#include <nlohmann/json.hpp>
#include <sigc++/signal.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeSettingsManager {
  public:
    // Reads nothing. Without a working directory a project target uses the
    // process's current folder; the vantorel target has no file (empty path).
    ClaudeSettingsManager(ConfigEditorTarget target,
                          const std::optional<std::string>& workingDirectory);
    ClaudeSettingsManager(const ClaudeSettingsManager&) = delete;
    ClaudeSettingsManager& operator=(const ClaudeSettingsManager&) = delete;

    const std::string& model() const { return model_; }
    const std::vector<std::string>& allowPermissions() const { return allow_; }
    const std::vector<std::string>& denyPermissions() const { return deny_; }
    const KeyValueList& envVars() const { return env_; }
    bool isDirty() const { return isDirty_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    ConfigEditorTarget target() const { return target_; }
    const std::string& filePath() const { return filePath_; }
    // A project's file that leads outside the project folder (a link to
    // ~/.claude.json, say) is shown but never written; the reason says why.
    bool isReadOnly() const { return readOnlyReason_.has_value(); }
    const std::optional<std::string>& readOnlyReason() const { return readOnlyReason_; }

    // Assign without marking dirty; the editor calls markDirty() after each.
    void setModel(const std::string& model);
    void setAllowPermissions(const std::vector<std::string>& list);
    void setDenyPermissions(const std::vector<std::string>& list);
    void setEnvVars(const KeyValueList& list);
    // The editor's own failures (creating command templates) go here too.
    void setLastError(const std::optional<std::string>& error);

    void load();
    void save();
    void revert();
    void markDirty() { setDirty(true); }

    // Asked of the file system at every call.
    bool fileExists() const;
    // filePath with a leading home folder shown as "~".
    std::string displayPath() const;

    // One signal per field, each only on a real change.
    sigc::signal<void()>& signalModelChanged() { return modelChanged_; }
    sigc::signal<void()>& signalAllowChanged() { return allowChanged_; }
    sigc::signal<void()>& signalDenyChanged() { return denyChanged_; }
    sigc::signal<void()>& signalEnvVarsChanged() { return envChanged_; }
    sigc::signal<void()>& signalIsDirtyChanged() { return dirtyChanged_; }
    sigc::signal<void()>& signalLastErrorChanged() { return lastErrorChanged_; }
    sigc::signal<void()>& signalReadOnlyChanged() { return readOnlyChanged_; }

    // Test seam: runs after the file was read for a save and before the
    // write starts, to play another program writing in between.
    std::function<void()> beforeWriteForTest;

    static constexpr const char* kGlobalRelativePath = ".claude/settings.json";
    static constexpr const char* kProjectRelativePath = ".claude/settings.local.json";
    static constexpr const char* kBackupInfix = ".backup-";
    // Settings files are small; a larger one is not ours to rewrite.
    static constexpr size_t kMaxFileBytes = size_t{16} * 1024 * 1024;
    // Another program rewriting the file during a save makes us start over.
    static constexpr int kWriteAttempts = 3;

  private:
    struct SavedState {
        std::string model;
        std::vector<std::string> allow;
        std::vector<std::string> deny;
        KeyValueList env;
    };
    // Which fields were assigned since the last load, save or revert: an
    // assigned empty model removes even a value we could not show.
    struct Touched {
        bool model = false;
    };

    void setDirty(bool dirty);
    // Judges again where the file leads; true when it may be written.
    bool refreshAccess();
    void clearFields();
    void takeSnapshot();
    // The edits since the snapshot (all fields when allFields) laid onto document.
    nlohmann::json applyEdits(nlohmann::json document, bool allFields) const;

    ConfigEditorTarget target_;
    std::string filePath_;
    std::string projectFolder_; // the project target's folder
    std::optional<std::string> readOnlyReason_;
    std::string model_;
    std::vector<std::string> allow_;
    std::vector<std::string> deny_;
    KeyValueList env_;
    bool isDirty_ = false;
    std::optional<std::string> lastError_;
    nlohmann::json rawJSON_ = nlohmann::json::object();
    std::optional<SavedState> savedState_;
    Touched touched_;

    sigc::signal<void()> modelChanged_;
    sigc::signal<void()> allowChanged_;
    sigc::signal<void()> denyChanged_;
    sigc::signal<void()> envChanged_;
    sigc::signal<void()> dirtyChanged_;
    sigc::signal<void()> lastErrorChanged_;
    sigc::signal<void()> readOnlyChanged_;
};

} // namespace vantorel

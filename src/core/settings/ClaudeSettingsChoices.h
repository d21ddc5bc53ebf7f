// The fixed choices of the Claude Code settings editor: models, permission
// presets, the variable names whose values are masked, companion files.
#pragma once

#include "models/ConfigEditorTarget.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeSettingsChoices {
  public:
    struct ModelChoice {
        std::string label;
        std::string value; // empty: inherit (the file leaves "model" out)
    };
    // "Inherit from global" leads the list for a project only.
    static std::vector<ModelChoice> models(ConfigEditorTarget target);
    // The position of the model's entry; none for a value no entry offers.
    static std::optional<size_t> modelIndex(ConfigEditorTarget target, const std::string& model);

    static const std::vector<std::string>& allowPresets();
    static const std::vector<std::string>& denyPresets();
    static const std::set<std::string>& sensitiveEnvKeys();

    struct CompanionFile {
        std::string name;         // shown
        std::string relativePath; // below the scope's base folder
    };
    static std::vector<CompanionFile> companionFiles(ConfigEditorTarget target);

    // Texts that depend on the scope.
    static std::string title(ConfigEditorTarget target);
};

} // namespace vantorel

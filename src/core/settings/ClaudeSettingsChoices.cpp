// The Claude Code settings editor's tables.
#include "core/settings/ClaudeSettingsChoices.h"

namespace vantorel {

// Only a project gets the empty-value inherit entry, so its indices are shifted by one: "opus"
// sits at 2 for a project and at 1 for the global or vantorel target.
std::vector<ClaudeSettingsChoices::ModelChoice>
ClaudeSettingsChoices::models(ConfigEditorTarget target) {
    std::vector<ModelChoice> choices;
    if (target == ConfigEditorTarget::claudeProject)
        choices.push_back({"Inherit from global", ""});
    // A pinned model id and the alias that follows the newest release share
    // a name: each shows what it stores, so the two can be told apart.
    for (const auto& choice : std::vector<ModelChoice>{
             {"Opus 4.6 (1M)", "claude-opus-4-6"},
             {"Opus 4.6", "opus"},
             {"Sonnet 4.6 · claude-sonnet-4-6", "claude-sonnet-4-6"},
             {"Sonnet 4.6 · sonnet", "sonnet"},
             {"Haiku 4.5 · claude-haiku-4-5-20251001", "claude-haiku-4-5-20251001"},
             {"Haiku 4.5 · haiku", "haiku"}})
        choices.push_back(choice);
    return choices;
}

// Rebuilds the list and compares values exactly, so the first match wins. An empty model finds the
// inherit entry only for a project; for the global target it finds none.
std::optional<size_t> ClaudeSettingsChoices::modelIndex(ConfigEditorTarget target,
                                                        const std::string& model) {
    const auto choices = models(target);
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == model)
            return i;
    return std::nullopt;
}

// Each of these tables is a function-local static, built on the first call and returned by
// reference, so every call sees the same object.
const std::vector<std::string>& ClaudeSettingsChoices::allowPresets() {
    static const std::vector<std::string> presets{"Read",    "Edit",      "Write",
                                                  "Bash(*)", "WebSearch", "WebFetch(*)"};
    return presets;
}

const std::vector<std::string>& ClaudeSettingsChoices::denyPresets() {
    static const std::vector<std::string> presets{"Bash(rm -rf *)", "Bash(sudo *)", "Read(.env*)"};
    return presets;
}

// Lookups in this set are exact, case-sensitive matches on the variable name.
const std::set<std::string>& ClaudeSettingsChoices::sensitiveEnvKeys() {
    static const std::set<std::string> keys{"ANTHROPIC_API_KEY", "OPENAI_API_KEY",
                                            "AWS_SECRET_ACCESS_KEY", "GITHUB_TOKEN"};
    return keys;
}

std::vector<ClaudeSettingsChoices::CompanionFile>
ClaudeSettingsChoices::companionFiles(ConfigEditorTarget target) {
    // Paths are relative; the vantorel target breaks out of the switch and gets an empty list.
    switch (target) {
    case ConfigEditorTarget::claudeGlobal:
        return {{"policy-limits.json", ".claude/policy-limits.json"},
                {"blocklist.json", ".claude/plugins/blocklist.json"}};
    case ConfigEditorTarget::claudeProject:
        return {{"CLAUDE.md", "CLAUDE.md"},
                {".claude.json", ".claude.json"},
                {".claude/CLAUDE.md", ".claude/CLAUDE.md"}};
    case ConfigEditorTarget::vantorel:
        break;
    }
    return {};
}

// Every target but a project, vantorel included, gets the global title.
std::string ClaudeSettingsChoices::title(ConfigEditorTarget target) {
    return target == ConfigEditorTarget::claudeProject ? "Claude Project Settings"
                                                       : "Claude Global Settings";
}

} // namespace vantorel

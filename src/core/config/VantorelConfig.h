// The application's own configuration, "config.json" in the support folder.
// No cache: every reader loads afresh, every writer saves the whole value.
#pragma once

#include "base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct VantorelConfig {
    std::vector<std::string> allowedDirectories{"~/development", "~/projects", "~/Documents"};
    std::vector<std::string> blockedCommands{"rm -rf /", "rm -rf ~", "mkfs", "dd if=/dev/zero"};
    std::string claudeConfigPath = "~/.claude";
    std::string claudeProjectsPath = "~/.claude/projects";
    bool autoSaveMarkdown = true;
    double autoSaveDelaySeconds = 2.0;
    bool deleteEmptyMarkdownOnClose = true;
    std::vector<std::string> sessionColorPalette{"#7c4dff", "#00d4b6", "#f5a623", "#ff6b6b",
                                                 "#64b5f6", "#4cd97b", "#ff8a65", "#ba68c8",
                                                 "#4dd0e1", "#ffd54f"};
    std::string defaultShell = "/bin/zsh";
    double terminalFontSize = 13.0;
    std::optional<std::string> homeDirectory = std::string(kDefaultHomeDirectory);
    std::optional<std::string> activeSkinID;

    static constexpr const char* kDefaultHomeDirectory = "~/development";

    // Reads the file afresh; creates it with the defaults when missing or
    // unreadable, and writes back a repaired homeDirectory. Never fails.
    static VantorelConfig load();
    // Writes all keys, sorted and pretty-printed, atomically. A failure is
    // logged; callers that must know (the settings editor) read the result.
    Result<void> save() const;
    // The location of "config.json"; computing it creates the support folder.
    static std::string configURL();

    // Strict decoding: every required key present with exactly its JSON type.
    static std::optional<VantorelConfig> decode(const nlohmann::json& json);
    nlohmann::json encode() const;

    friend bool operator==(const VantorelConfig&, const VantorelConfig&) = default;
};

} // namespace vantorel

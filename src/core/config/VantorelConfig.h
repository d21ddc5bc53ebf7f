// The application's own configuration, "config.json" in the support folder.
// Every reader loads (parsed again only when the file changed); writers save
// the keys they changed onto what the file holds.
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

    // The file's values: parsed again only when it changed since the last
    // load. Creates it with the defaults when missing; a value of the wrong
    // type or a missing key takes its default alone (written back, the old
    // text kept beside the file, the user told); a file too large or nested
    // too deep is left untouched and the defaults are used. Never fails.
    // See VantorelConfigCache. While a VantorelConfigFollower runs, the
    // value it last read or our last save, without touching the file.
    static VantorelConfig load();
    // Writes all keys, sorted and pretty-printed, atomically. A failure is
    // logged; callers that must know (the settings editor) read the result.
    Result<void> save() const;
    // The location of "config.json"; computing it creates the support folder.
    static std::string configURL();

    // Strict decoding: every required key present with exactly its JSON type.
    static std::optional<VantorelConfig> decode(const nlohmann::json& json);
    // Key by key: each key of the wrong type or missing takes its default,
    // the others keep their values.
    struct KeyReading;
    static KeyReading decodeEachKey(const nlohmann::json& json);
    // What a key's value must be, in words ("a number", "text").
    static std::string expectedKind(const std::string& key);
    // The JSON keys, in declaration order.
    static std::vector<std::string> keyNames();
    nlohmann::json encode() const;

    friend bool operator==(const VantorelConfig&, const VantorelConfig&) = default;
};

struct VantorelConfig::KeyReading {
    VantorelConfig config;
    bool isObject = false;
    // Present with another JSON type (a null for a required key too).
    std::vector<std::string> wrongType;
    // Required keys not in the object.
    std::vector<std::string> missing;
};

} // namespace vantorel

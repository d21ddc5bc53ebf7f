// One MCP server as the lists show it: where it is defined, how it runs, its state.
#pragma once

#include "base/SharedValue.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct MCPStatus {
    enum class Kind { connected, connecting, failed, needsAuth, idle, unknown };

    Kind kind = Kind::unknown;
    std::string reason; // only meaningful for failed

    static MCPStatus connected() { return {Kind::connected, {}}; }
    static MCPStatus connecting() { return {Kind::connecting, {}}; }
    static MCPStatus failed(std::string why) { return {Kind::failed, std::move(why)}; }
    static MCPStatus needsAuth() { return {Kind::needsAuth, {}}; }
    static MCPStatus idle() { return {Kind::idle, {}}; }
    static MCPStatus unknown() { return {Kind::unknown, {}}; }

    std::string label() const;
    bool isConnected() const { return kind == Kind::connected; }
    bool operator==(const MCPStatus& other) const {
        return kind == other.kind && (kind != Kind::failed || reason == other.reason);
    }
};

// claudeJson: the global servers of ~/.claude.json; claudeJsonLocal: the
// servers ~/.claude.json keeps for one folder only (Claude Code's "local"
// scope, its default for `mcp add`).
enum class ConfigSource { claudeJson, projectJson, claudeAI, discovered, claudeJsonLocal };

std::string configSourceLabel(ConfigSource source);
inline bool configSourceIsCloud(ConfigSource source) {
    return source == ConfigSource::claudeAI || source == ConfigSource::discovered;
}
// Servers our edits, switch-off and removal act on: those of ~/.claude.json.
inline bool configSourceIsEditable(ConfigSource source) {
    return source == ConfigSource::claudeJson || source == ConfigSource::claudeJsonLocal;
}

struct MCPServerEntry {
    // Arguments and environments are shared between copies of an entry: a
    // status change or a draft never copies their text.
    using Args = SharedValue<std::vector<std::string>>;
    using Env = SharedValue<std::map<std::string, std::string>>;

    std::string id;
    std::string name;
    std::string command;
    Args args;
    Env envVars;
    std::string transport = "stdio";
    bool isActive = true;
    MCPStatus status;
    std::optional<std::string> url;
    bool isFirstParty = false;
    ConfigSource source = ConfigSource::claudeJson;
    // The folder whose local servers hold this one (claudeJsonLocal only).
    std::optional<std::string> localFolder;
    std::optional<std::string> serverVersion;
    std::optional<std::string> connectionTime;

    bool operator==(const MCPServerEntry&) const = default;

    // Builds an entry from one member of an "mcpServers" object; wrongly
    // typed fields fall back to their defaults.
    static MCPServerEntry fromConfig(const std::string& name, const nlohmann::json& conf,
                                     ConfigSource source);

    // The members this entry models, as a server object of Claude Code's files.
    nlohmann::json configObject() const;
    // Makes `object` read back as this entry by setting or removing only the
    // modelled members; every other member (headers, time-outs, anything
    // newer) stays as it was.
    void applyModelledFields(nlohmann::json& object) const;
};

} // namespace vantorel

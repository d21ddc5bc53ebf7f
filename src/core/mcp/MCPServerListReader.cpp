// Reading the server list from Claude Code's files, on the file worker.
#include "core/mcp/MCPServerListReader.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/JSONTextEdit.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "core/mcp/MCPServerNames.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Claude Code's files are read leniently: whatever is unusable contributes
// nothing. Their nesting is bounded before any values are built from them.
json readObject(const std::string& path) {
    if (!FileIO::isRegularFile(path))
        return json();
    auto text = FileIO::readRegularFile(path);
    if (!text)
        return json();
    if (auto valid = JSONTextEdit::validate(*text); !valid) {
        VRLog::error("Ignoring \"" + path + "\": it " + valid.error());
        return json();
    }
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        // Valid JSON still, but a number in it (1e400) fits no value type.
        VRLog::error("Ignoring \"" + path + "\": it holds a number out of range");
        return json();
    }
    return doc.is_object() ? std::move(doc) : json();
}

const json* serversOf(const json& doc) {
    if (!doc.is_object())
        return nullptr;
    auto it = doc.find("mcpServers");
    return it != doc.end() && it->is_object() ? &*it : nullptr;
}

bool listedIn(const std::vector<MCPServerEntry>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
}

MCPServerEntry signInEntry(const std::string& name) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.transport = "remote";
    e.status = MCPStatus::needsAuth();
    e.isFirstParty = MCPServerNames::isFirstParty(name);
    e.source = ConfigSource::claudeAI;
    return e;
}

// Switched-off servers are ones that Claude Code's file no longer holds. One
// it holds again (defined anew, or switched on by a write that was cut
// short) is active: its switched-off copy is stale and goes.
void addSwitchedOff(std::vector<MCPServerEntry>& list, const MCPDeactivatedStore::Scope& scope) {
    const json switchedOff = MCPDeactivatedStore::load(scope);
    const ConfigSource source = scope ? ConfigSource::claudeJsonLocal : ConfigSource::claudeJson;
    for (const auto& [name, conf] : switchedOff.items()) {
        const bool activeAgain = std::any_of(list.begin(), list.end(), [&](const auto& e) {
            return e.id == name && e.source == source;
        });
        if (activeAgain) {
            if (auto removed = MCPDeactivatedStore::remove(name, scope); !removed)
                VRLog::error("Failed to update switched-off MCP servers: " + removed.error());
            continue;
        }
        // A server of the other scope has the name: this one is kept, unlisted.
        if (!conf.is_object() || listedIn(list, name))
            continue;
        MCPServerEntry e = MCPServerEntry::fromConfig(name, conf, source);
        e.localFolder = scope;
        e.isActive = false;
        e.status = MCPStatus::idle();
        list.push_back(std::move(e));
    }
}

// The shown server's arguments and environment when they read the same.
void shareText(MCPServerEntry& read,
               const std::unordered_map<std::string_view, const MCPServerEntry*>& shown) {
    const auto it = shown.find(read.id);
    if (it == shown.end())
        return;
    const MCPServerEntry* before = it->second;
    if (read.args == before->args)
        read.args = before->args;
    if (read.envVars == before->envVars)
        read.envVars = before->envVars;
}

} // namespace

std::string MCPServerListReader::needsAuthCachePath() {
    return SupportPaths::homeDirectory() + "/.claude/mcp-needs-auth-cache.json";
}

MCPServerListReader::Loaded MCPServerListReader::read(const std::optional<std::string>& folder,
                                                      const MCPServerSnapshot& shown) {
    Loaded loaded;
    std::vector<MCPServerEntry> list;
    auto servers = ClaudeConfigFile::readServers(folder);
    if (!servers && FileIO::exists(ClaudeConfigFile::path())) {
        loaded.error = "Cannot read MCP servers: " + servers.error();
        VRLog::error(loaded.error);
    }
    if (servers) {
        // A folder's local server hides a global one of its name, as in Claude Code.
        for (const auto& [name, conf] : servers->local.items()) {
            if (!conf.is_object())
                continue;
            auto e = MCPServerEntry::fromConfig(name, conf, ConfigSource::claudeJsonLocal);
            e.localFolder = folder;
            list.push_back(std::move(e));
        }
        for (const auto& [name, conf] : servers->global.items())
            if (conf.is_object() && !listedIn(list, name))
                list.push_back(MCPServerEntry::fromConfig(name, conf, ConfigSource::claudeJson));
    }
    if (folder)
        addSwitchedOff(list, folder);
    addSwitchedOff(list, std::nullopt);

    if (folder) {
        const json project = readObject(*folder + "/.mcp.json");
        if (const json* servers = serversOf(project))
            for (const auto& [name, conf] : servers->items())
                if (conf.is_object() && !listedIn(list, name))
                    list.push_back(
                        MCPServerEntry::fromConfig(name, conf, ConfigSource::projectJson));
    }

    const json cache = readObject(needsAuthCachePath());
    if (cache.is_object())
        for (const auto& [name, ignored] : cache.items())
            if (!listedIn(list, name))
                list.push_back(signInEntry(name));

    std::stable_sort(list.begin(), list.end(), MCPServerNames::orderBefore);
    std::unordered_map<std::string_view, const MCPServerEntry*> shownById;
    for (const auto& e : shown.pointers())
        shownById.emplace(e->id, e.get());
    loaded.servers.reserve(list.size());
    for (auto& e : list) {
        shareText(e, shownById);
        loaded.servers.push_back(MCPServerSnapshot::share(std::move(e)));
    }
    return loaded;
}

} // namespace vantorel

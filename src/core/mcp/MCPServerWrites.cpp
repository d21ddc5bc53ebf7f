// Writing the registry's edits to Claude Code's files, on the file worker.
#include "core/mcp/MCPServerWrites.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/JSONTextMerge.h"
#include "core/mcp/MCPDeactivatedStore.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace vantorel {

Result<void> MCPServerWrites::switchOff(const MCPServerEntry& e) {
    // The definition goes to our store first, so that a write cut short can
    // leave it in both files (the load keeps the active one) but never in
    // neither. Its text goes as the file holds it, every number's spelling
    // with it, for switching it back on.
    bool stored = false;
    auto written = ClaudeConfigFile::changeServer(
        e.id,
        [&](const ClaudeConfigFile::CurrentServer& current)
            -> Result<std::optional<nlohmann::json>> {
            auto put = current.value.is_object()
                           ? MCPDeactivatedStore::put(e.id, current.spelling, e.localFolder)
                           : MCPDeactivatedStore::put(e.id, e.configObject(), e.localFolder);
            if (!put)
                return makeError(put.error());
            stored = true;
            return std::optional<nlohmann::json>();
        },
        e.localFolder);
    if (!written && stored)
        (void)MCPDeactivatedStore::remove(e.id, e.localFolder);
    return written;
}

Result<void> MCPServerWrites::switchOn(const MCPServerEntry& e) {
    const auto stored = MCPDeactivatedStore::find(e.id, e.localFolder);
    nlohmann::json object = stored ? stored->value : nlohmann::json::object();
    e.applyModelledFields(object);
    auto written = ClaudeConfigFile::changeServer(
        e.id,
        [&](const ClaudeConfigFile::CurrentServer& current)
            -> Result<std::optional<nlohmann::json>> {
            if (!current.value.is_null())
                return std::optional<nlohmann::json>(
                    current.value); // defined again meanwhile: keep that
            return std::optional<nlohmann::json>(object);
        },
        e.localFolder,
        stored ? std::optional<JSONTextMerge::Spelling>(stored->spelling) : std::nullopt);
    if (written)
        if (auto removed = MCPDeactivatedStore::remove(e.id, e.localFolder); !removed)
            VRLog::error("Failed to update switched-off MCP servers: " + removed.error());
    return written;
}

Result<void> MCPServerWrites::edit(const MCPServerEntry& e) {
    if (e.isActive)
        return ClaudeConfigFile::changeServer(
            e.id,
            [&](const ClaudeConfigFile::CurrentServer& current)
                -> Result<std::optional<nlohmann::json>> {
                nlohmann::json object =
                    current.value.is_object() ? current.value : nlohmann::json::object();
                e.applyModelledFields(object);
                return std::optional<nlohmann::json>(std::move(object));
            },
            e.localFolder);
    const auto stored = MCPDeactivatedStore::find(e.id, e.localFolder);
    nlohmann::json object = stored ? stored->value : nlohmann::json::object();
    e.applyModelledFields(object);
    return MCPDeactivatedStore::put(e.id, object, e.localFolder);
}

Result<void> MCPServerWrites::add(const MCPServerEntry& e,
                                  const std::map<std::string, std::string>& headers) {
    return ClaudeConfigFile::changeServer(
        e.id,
        [&](const ClaudeConfigFile::CurrentServer& current)
            -> Result<std::optional<nlohmann::json>> {
            // Our list may be older than the file: never replace a server we do not know.
            if (!current.value.is_null())
                return makeError("a server named \"" + e.id + "\" is already in claude.json");
            nlohmann::json object = e.configObject();
            if (!headers.empty())
                object["headers"] = headers;
            return std::optional<nlohmann::json>(std::move(object));
        });
}

MCPRemoveResult MCPServerWrites::remove(const MCPServerEntry& e) {
    using Kind = MCPRemoveResult::Kind;
    MCPRemoveResult result = MCPRemoveResult::make(Kind::success);
    if (e.isActive)
        result = ClaudeConfigFile::removeServerWithBackup(e.id, e.localFolder);
    if (result.kind != Kind::success)
        return result;
    // A switched-off copy left from before must not bring the server back.
    if (auto removed = MCPDeactivatedStore::remove(e.id, e.localFolder); !removed)
        return MCPRemoveResult::make(Kind::aborted,
                                     "Could not update switched-off servers: " + removed.error());
    return result;
}

} // namespace vantorel

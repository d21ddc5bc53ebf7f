// A small JSON file of our own (0600: server environments may hold tokens).
#include "core/mcp/MCPDeactivatedStore.h"

#include "base/VRLog.h"
#include "core/mcp/JSONTextEdit.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <optional>

namespace vantorel {

namespace {

using json = nlohmann::json;

// {"servers": {name: server}, "localServers": {folder: {name: server}}};
// none when a store exists but cannot be read, which is then never overwritten.
std::optional<json> loadDocument() {
    if (!FileIO::exists(MCPDeactivatedStore::path()))
        return json::object();
    auto text = FileIO::readRegularFile(MCPDeactivatedStore::path());
    if (!text) {
        VRLog::error("Failed to read switched-off MCP servers: " + text.error());
        return std::nullopt;
    }
    json doc = JSONTextEdit::validate(*text) ? json::parse(*text, nullptr, false) : json();
    auto isObjectOrAbsent = [&](const char* key) {
        return !doc.contains(key) || doc[key].is_object();
    };
    if (!doc.is_object() || !isObjectOrAbsent("servers") || !isObjectOrAbsent("localServers")) {
        VRLog::error("Failed to read switched-off MCP servers: \"" + MCPDeactivatedStore::path() +
                     "\" is not in the expected form");
        return std::nullopt;
    }
    return doc;
}

Result<json> loadForChange() {
    auto doc = loadDocument();
    if (!doc)
        return makeError("\"" + MCPDeactivatedStore::path() +
                         "\" cannot be read; it was left as it is");
    return std::move(*doc);
}

json* serversIn(json& doc, const MCPDeactivatedStore::Scope& scope, bool create) {
    json* servers = nullptr;
    if (!scope) {
        if (create && !doc["servers"].is_object())
            doc["servers"] = json::object();
        servers = doc.contains("servers") ? &doc["servers"] : nullptr;
    } else {
        if (create && (!doc.contains("localServers") || !doc["localServers"].is_object()))
            doc["localServers"] = json::object();
        auto local = doc.find("localServers");
        if (local == doc.end() || !local->is_object())
            return nullptr;
        if (create && (!local->contains(*scope) || !(*local)[*scope].is_object()))
            (*local)[*scope] = json::object();
        servers = local->contains(*scope) ? &(*local)[*scope] : nullptr;
    }
    return servers && servers->is_object() ? servers : nullptr;
}

Result<void> save(json& doc) {
    if (auto err = SupportPaths::ensureSupportFolder(); !err.empty())
        return makeError(err);
    if (!doc.contains("servers"))
        doc["servers"] = json::object(); // what earlier versions require
    return FileIO::writeAtomically(MCPDeactivatedStore::path(), doc.dump(2) + "\n", 0600);
}

} // namespace

std::string MCPDeactivatedStore::path() {
    return SupportPaths::supportFolder() + "/" + kFileName;
}

json MCPDeactivatedStore::load(const Scope& scope) {
    auto doc = loadDocument();
    const json* servers = doc ? serversIn(*doc, scope, false) : nullptr;
    return servers ? *servers : json::object();
}

Result<void> MCPDeactivatedStore::put(const std::string& name, const json& server,
                                      const Scope& scope) {
    auto doc = loadForChange();
    if (!doc)
        return makeError(doc.error());
    (*serversIn(*doc, scope, true))[name] = server;
    return save(*doc);
}

Result<void> MCPDeactivatedStore::remove(const std::string& name, const Scope& scope) {
    auto doc = loadForChange();
    if (!doc)
        return makeError(doc.error());
    json* servers = serversIn(*doc, scope, false);
    if (!servers || !servers->contains(name))
        return {};
    servers->erase(name);
    if (scope && servers->empty())
        (*doc)["localServers"].erase(*scope);
    return save(*doc);
}

} // namespace vantorel

// A small JSON file of our own (0600: server environments may hold tokens).
#include "core/mcp/MCPDeactivatedStore.h"

#include "core/VRLog.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

namespace vantorel {

namespace {

using json = nlohmann::json;

Result<void> save(const json& servers) {
    if (auto err = SupportPaths::ensureSupportFolder(); !err.empty())
        return makeError(err);
    json doc = {{"servers", servers}};
    return FileIO::writeAtomically(MCPDeactivatedStore::path(), doc.dump(2) + "\n", 0600);
}

} // namespace

std::string MCPDeactivatedStore::path() {
    return SupportPaths::supportFolder() + "/" + kFileName;
}

json MCPDeactivatedStore::load() {
    if (!FileIO::exists(path()))
        return json::object();
    auto text = FileIO::readRegularFile(path());
    if (!text) {
        VRLog::error("Failed to read switched-off MCP servers: " + text.error());
        return json::object();
    }
    json doc = json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("servers") || !doc["servers"].is_object()) {
        VRLog::error("Failed to read switched-off MCP servers: \"" + path() +
                     "\" is not in the expected form");
        return json::object();
    }
    return doc["servers"];
}

Result<void> MCPDeactivatedStore::put(const std::string& name, const json& server) {
    json servers = load();
    servers[name] = server;
    return save(servers);
}

Result<void> MCPDeactivatedStore::remove(const std::string& name) {
    json servers = load();
    if (!servers.contains(name))
        return {};
    servers.erase(name);
    return save(servers);
}

} // namespace vantorel

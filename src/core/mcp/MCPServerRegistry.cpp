// Loading, status intake, discovery merges and the edits of the MCP server list.
#include "core/mcp/MCPServerRegistry.h"

#include "core/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "core/mcp/MCPEndpointProbe.h"
#include "core/mcp/MCPServerNames.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <algorithm>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Claude Code's files are read leniently: whatever is unusable contributes nothing.
json readObject(const std::string& path) {
    if (!FileIO::isRegularFile(path))
        return json();
    auto text = FileIO::readRegularFile(path);
    if (!text)
        return json();
    json doc = json::parse(*text, nullptr, false);
    return doc.is_object() ? doc : json();
}

const json* serversOf(const json& doc) {
    if (!doc.is_object())
        return nullptr;
    auto it = doc.find("mcpServers");
    return it != doc.end() && it->is_object() ? &*it : nullptr;
}

bool listed(const std::vector<MCPServerEntry>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
}

MCPServerEntry bareEntry(const std::string& name, ConfigSource source, MCPStatus status) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.transport = "remote";
    e.status = std::move(status);
    e.isFirstParty = MCPServerNames::isFirstParty(name);
    e.source = source;
    return e;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

MCPServerRegistry::MCPServerRegistry()
    : runner_(std::make_unique<ClaudeMCPListRunner>(
          [this](const ClaudeMCPListRunner::Outcome& o) { onDiscoveryFinished(o); })),
      self_(std::make_shared<MCPServerRegistry*>(this)) {}

MCPServerRegistry::~MCPServerRegistry() {
    *self_ = nullptr;
}

std::string MCPServerRegistry::sanitizeServerName(const std::string& name) {
    return MCPServerNames::sanitize(name);
}

std::string MCPServerRegistry::claudeConfigPath() {
    return ClaudeConfigFile::path();
}

void MCPServerRegistry::setDiscoveryTimeLimit(std::chrono::seconds limit) {
    runner_->setTimeLimit(limit);
}

void MCPServerRegistry::setProjectDirectory(std::optional<std::string> directory) {
    if (directory == projectDirectory_)
        return;
    projectDirectory_ = std::move(directory);
    projectDirectoryChanged_.emit();
}

void MCPServerRegistry::setServers(std::vector<MCPServerEntry> servers) {
    if (servers == servers_)
        return;
    servers_ = std::move(servers);
    serversChanged_.emit();
}

void MCPServerRegistry::setIsRefreshing(bool value) {
    if (value == isRefreshing_)
        return;
    isRefreshing_ = value;
    isRefreshingChanged_.emit();
}

void MCPServerRegistry::setLastError(std::string message) {
    if (message == lastError_)
        return;
    lastError_ = std::move(message);
    lastErrorChanged_.emit();
}

bool MCPServerRegistry::failEdit(const std::string& message) {
    VRLog::error(message);
    setLastError(message);
    return false;
}

MCPServerEntry* MCPServerRegistry::find(const std::string& id) {
    auto it =
        std::find_if(servers_.begin(), servers_.end(), [&](const auto& e) { return e.id == id; });
    return it == servers_.end() ? nullptr : &*it;
}

void MCPServerRegistry::sortServers(std::vector<MCPServerEntry>& servers) {
    std::stable_sort(servers.begin(), servers.end(), MCPServerNames::orderBefore);
}

// ---- loading and status ----

void MCPServerRegistry::loadFromClaudeConfig() {
    std::vector<MCPServerEntry> list;
    const json global = readObject(ClaudeConfigFile::path());
    if (const json* servers = serversOf(global))
        for (const auto& [name, conf] : servers->items())
            if (conf.is_object())
                list.push_back(MCPServerEntry::fromConfig(name, conf, ConfigSource::claudeJson));

    // Switched-off servers are global ones that Claude Code's file no longer holds.
    const json switchedOff = MCPDeactivatedStore::load();
    for (const auto& [name, conf] : switchedOff.items()) {
        if (!conf.is_object() || listed(list, name))
            continue;
        MCPServerEntry e = MCPServerEntry::fromConfig(name, conf, ConfigSource::claudeJson);
        e.isActive = false;
        e.status = MCPStatus::idle();
        list.push_back(std::move(e));
    }

    if (projectDirectory_) {
        const json project = readObject(*projectDirectory_ + "/.mcp.json");
        if (const json* servers = serversOf(project))
            for (const auto& [name, conf] : servers->items())
                if (conf.is_object() && !listed(list, name))
                    list.push_back(
                        MCPServerEntry::fromConfig(name, conf, ConfigSource::projectJson));
    }

    const json cache =
        readObject(SupportPaths::homeDirectory() + "/.claude/mcp-needs-auth-cache.json");
    if (cache.is_object())
        for (const auto& [name, ignored] : cache.items())
            if (!listed(list, name))
                list.push_back(bareEntry(name, ConfigSource::claudeAI, MCPStatus::needsAuth()));

    sortServers(list);
    setServers(std::move(list));
    if (!isLoaded_) {
        isLoaded_ = true;
        isLoadedChanged_.emit();
    }
    ++generation_;
    requestDiscovery(false);
}

void MCPServerRegistry::updateServerStatus(const std::string& name, const MCPStatus& status,
                                           const std::optional<std::string>& version,
                                           const std::optional<std::string>& connectionTime) {
    const std::string n = MCPServerNames::sanitize(name);
    std::vector<MCPServerEntry> list = servers_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == n; });
    if (it == list.end())
        it = std::find_if(list.begin(), list.end(), [&](const auto& e) {
            return MCPServerNames::containsIgnoringCase(e.name, n) ||
                   MCPServerNames::containsIgnoringCase(n, e.name);
        });
    if (it == list.end()) {
        MCPServerEntry e = bareEntry(n, ConfigSource::discovered, status);
        e.serverVersion = version;
        e.connectionTime = connectionTime;
        list.push_back(std::move(e));
    } else {
        it->status = status;
        if (version)
            it->serverVersion = version;
        if (connectionTime)
            it->connectionTime = connectionTime;
    }
    setServers(std::move(list));
}

void MCPServerRegistry::resetStatuses() {
    std::vector<MCPServerEntry> list = servers_;
    for (auto& e : list) {
        e.status = e.isActive ? MCPStatus::unknown() : MCPStatus::idle();
        e.connectionTime.reset();
    }
    setServers(std::move(list));
}

// ---- discovery and tests ----

void MCPServerRegistry::requestDiscovery(bool isRefresh) {
    runner_->request({projectDirectory_, generation_, isRefresh});
}

void MCPServerRegistry::refreshAllStatuses() {
    if (isRefreshing_)
        return;
    setIsRefreshing(true);
    requestDiscovery(true);
}

void MCPServerRegistry::onDiscoveryFinished(const ClaudeMCPListRunner::Outcome& outcome) {
    // A run begun before the latest load describes an older list (possibly
    // another project): the run queued for that load will deliver instead.
    if (outcome.request.generation == generation_) {
        mergeDiscoveredServers(outcome.servers);
        if (outcome.request.isRefresh)
            forgetUnreportedChecks(outcome.servers);
    }
    if (outcome.request.isRefresh)
        setIsRefreshing(false);
}

// A local server being checked that the tool did not report (it failed to
// run, or the run began before the server was written) goes back to waiting
// rather than showing "connecting" for ever; HTTP probes report on their own.
void MCPServerRegistry::forgetUnreportedChecks(const std::vector<DiscoveredServer>& found) {
    std::vector<MCPServerEntry> list = servers_;
    for (auto& e : list)
        if (e.status.kind == MCPStatus::Kind::connecting &&
            !(e.url && startsWith(*e.url, "http")) &&
            std::none_of(found.begin(), found.end(),
                         [&](const auto& d) { return d.name == e.name; }))
            e.status = MCPStatus::unknown();
    setServers(std::move(list));
}

void MCPServerRegistry::mergeDiscoveredServers(const std::vector<DiscoveredServer>& found) {
    const std::string cloudPrefix = std::string(kCloudServicePrefix) + " ";
    std::vector<MCPServerEntry> list = servers_;
    for (const auto& d : found) {
        auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.name == d.name; });
        const bool remote = startsWith(d.target, "http");
        if (it != list.end()) {
            it->status = d.status;
            if (!it->url && remote)
                it->url = d.target;
            continue;
        }
        MCPServerEntry e = bareEntry(d.name,
                                     startsWith(d.name, cloudPrefix) ? ConfigSource::claudeAI
                                                                     : ConfigSource::discovered,
                                     d.status);
        if (remote) {
            e.url = d.target;
        } else {
            e.command = d.target;
            e.transport = "stdio";
        }
        list.push_back(std::move(e));
    }
    sortServers(list);
    setServers(std::move(list));
}

void MCPServerRegistry::testConnection(const std::string& id) {
    MCPServerEntry* entry = find(id);
    if (!entry)
        return;
    std::vector<MCPServerEntry> list = servers_;
    auto& e = list[static_cast<size_t>(entry - servers_.data())];
    e.status = MCPStatus::connecting();
    const std::optional<std::string> url = e.url;
    setServers(std::move(list));
    if (!url || !startsWith(*url, "http")) {
        refreshAllStatuses();
        return;
    }
    std::weak_ptr<MCPServerRegistry*> weak = self_;
    MCPEndpointProbe::probeInBackground(*url, [weak, id](MCPEndpointProbe::Result r) {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        MCPServerRegistry& registry = **self;
        if (!registry.find(id))
            return;
        std::vector<MCPServerEntry> updated = registry.servers_;
        for (auto& entry : updated) {
            if (entry.id == id) {
                entry.status = r.status;
                entry.connectionTime = r.latency;
                break;
            }
        }
        registry.setServers(std::move(updated));
    });
}

void MCPServerRegistry::checkServers(const std::vector<std::string>& ids) {
    std::vector<std::string> remote;
    std::vector<MCPServerEntry> list = servers_;
    bool discover = false;
    for (auto& e : list) {
        if (!e.isActive || std::find(ids.begin(), ids.end(), e.id) == ids.end())
            continue;
        if (e.url && startsWith(*e.url, "http")) {
            remote.push_back(e.id);
        } else {
            e.status = MCPStatus::connecting();
            discover = true;
        }
    }
    if (discover) {
        setServers(std::move(list));
        setIsRefreshing(true);
        requestDiscovery(true);
    }
    for (const auto& id : remote)
        testConnection(id);
}

// ---- edits of global servers ----

bool MCPServerRegistry::addServer(const std::string& name, const std::string& command,
                                  const std::vector<std::string>& args, const StringMap& env,
                                  const std::optional<std::string>& url, const StringMap& headers) {
    const std::string n = MCPServerNames::sanitize(name);
    if (n.empty() || find(n))
        return false;
    MCPServerEntry e;
    e.id = e.name = n;
    e.command = command;
    e.args = args;
    e.envVars = env;
    e.url = url;
    e.transport = url ? "http" : "stdio";
    e.source = ConfigSource::claudeJson;
    auto written =
        ClaudeConfigFile::changeServer(n, [&](const json& current) -> Result<std::optional<json>> {
            // Our list may be older than the file: never replace a server we do not know.
            if (!current.is_null())
                return makeError("a server named \"" + n + "\" is already in claude.json");
            json object = e.configObject();
            if (!headers.empty())
                object["headers"] = headers;
            return std::optional<json>(std::move(object));
        });
    if (!written)
        return failEdit("Failed to write claude.json: " + written.error());
    setLastError({});
    std::vector<MCPServerEntry> list = servers_;
    list.push_back(std::move(e));
    setServers(std::move(list));
    return true;
}

bool MCPServerRegistry::toggleServer(const std::string& name) {
    const MCPServerEntry* entry = find(name);
    if (!entry || entry->source != ConfigSource::claudeJson)
        return false;
    MCPServerEntry e = *entry;
    Result<void> written;
    if (e.isActive) {
        // The definition goes to our store first, so it is never only in memory.
        bool stored = false;
        written = ClaudeConfigFile::changeServer(
            name, [&](const json& current) -> Result<std::optional<json>> {
                auto put = MCPDeactivatedStore::put(name, current.is_object() ? current
                                                                              : e.configObject());
                if (!put)
                    return makeError(put.error());
                stored = true;
                return std::optional<json>();
            });
        if (!written && stored)
            (void)MCPDeactivatedStore::remove(name);
    } else {
        const json store = MCPDeactivatedStore::load();
        json saved = store.contains(name) ? store[name] : json::object();
        written = ClaudeConfigFile::changeServer(
            name, [&](const json& current) -> Result<std::optional<json>> {
                if (!current.is_null())
                    return std::optional<json>(current); // defined again meanwhile: keep that
                json object = saved;
                e.applyModelledFields(object);
                return std::optional<json>(std::move(object));
            });
        if (written)
            if (auto removed = MCPDeactivatedStore::remove(name); !removed)
                VRLog::error("Failed to update switched-off MCP servers: " + removed.error());
    }
    if (!written)
        return failEdit("Failed to write claude.json: " + written.error());
    setLastError({});
    e.isActive = !e.isActive;
    e.status = e.isActive ? MCPStatus::unknown() : MCPStatus::idle();
    std::vector<MCPServerEntry> list = servers_;
    *std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.id == name; }) = e;
    setServers(std::move(list));
    return true;
}

bool MCPServerRegistry::updateServer(const std::string& id, const std::string& command,
                                     const std::vector<std::string>& args, const StringMap& env,
                                     const std::optional<std::string>& url) {
    const MCPServerEntry* entry = find(id);
    if (!entry || entry->source != ConfigSource::claudeJson)
        return false;
    MCPServerEntry e = *entry;
    e.command = command;
    e.args = args;
    e.envVars = env;
    // An SSE server edited with its address must stay SSE, or it stops working.
    const bool keepsRemoteType = url && e.url && (e.transport == "http" || e.transport == "sse");
    e.url = url;
    if (!keepsRemoteType)
        e.transport = url ? "http" : "stdio";
    e.status = MCPStatus::unknown();

    Result<void> written;
    if (e.isActive) {
        written = ClaudeConfigFile::changeServer(
            id, [&](const json& current) -> Result<std::optional<json>> {
                json object = current.is_object() ? current : json::object();
                e.applyModelledFields(object);
                return std::optional<json>(std::move(object));
            });
    } else {
        const json store = MCPDeactivatedStore::load();
        json object = store.contains(id) ? store[id] : json::object();
        e.applyModelledFields(object);
        written = MCPDeactivatedStore::put(id, object);
    }
    if (!written)
        return failEdit("Failed to write claude.json: " + written.error());
    setLastError({});
    std::vector<MCPServerEntry> list = servers_;
    *std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.id == id; }) = e;
    setServers(std::move(list));
    return true;
}

MCPServerRegistry::RemoveResult MCPServerRegistry::removeServer(const std::string& name) {
    using Kind = RemoveResult::Kind;
    const MCPServerEntry* entry = find(name);
    if (!entry)
        return RemoveResult::make(Kind::notFound);
    if (configSourceIsCloud(entry->source))
        return RemoveResult::make(Kind::cloudServer);
    if (entry->source == ConfigSource::projectJson)
        return RemoveResult::make(Kind::projectServer,
                                  "\"" + name +
                                      "\" is defined in the project's .mcp.json; remove it there");
    RemoveResult result = RemoveResult::make(Kind::success);
    if (entry->isActive) {
        result = ClaudeConfigFile::removeServerWithBackup(name);
    } else if (auto removed = MCPDeactivatedStore::remove(name); !removed) {
        result = RemoveResult::make(Kind::aborted,
                                    "Could not update switched-off servers: " + removed.error());
    }
    if (result.kind != Kind::success)
        return result;
    std::vector<MCPServerEntry> list = servers_;
    std::erase_if(list, [&](const auto& e) { return e.id == name; });
    setServers(std::move(list));
    return result;
}

std::optional<std::string> MCPServerRegistry::configJSON(const std::string& name) const {
    auto it =
        std::find_if(servers_.begin(), servers_.end(), [&](const auto& e) { return e.id == name; });
    if (it == servers_.end())
        return std::nullopt;
    // Members in the order a person writes them, unlike the sorted file.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (!it->command.empty())
        object["command"] = it->command;
    if (!it->args.empty())
        object["args"] = it->args;
    if (!it->envVars.empty())
        object["env"] = it->envVars;
    if (it->transport != "stdio")
        object["type"] = it->transport;
    if (it->url)
        object["url"] = *it->url;
    nlohmann::ordered_json wrapped = nlohmann::ordered_json::object();
    wrapped[it->id] = std::move(object);
    try {
        return wrapped.dump(2);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace vantorel

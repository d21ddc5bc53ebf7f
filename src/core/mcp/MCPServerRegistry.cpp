// Loading, status intake, discovery merges and the edits of the MCP server list.
#include "core/mcp/MCPServerRegistry.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "core/mcp/FileReadThrottle.h"
#include "core/mcp/JSONTextEdit.h"
#include "core/mcp/MCPDeactivatedStore.h"
#include "core/mcp/MCPEndpointProbe.h"
#include "core/mcp/MCPFileWorker.h"
#include "core/mcp/MCPRereadMerge.h"
#include "core/mcp/MCPServerNames.h"
#include "platform/FileChangeWatch.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <algorithm>
#include <utility>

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

std::string needsAuthCachePath() {
    return SupportPaths::homeDirectory() + "/.claude/mcp-needs-auth-cache.json";
}

std::set<std::string> idsOf(const std::vector<MCPServerEntry>& list) {
    std::set<std::string> ids;
    for (const auto& e : list)
        ids.insert(e.id);
    return ids;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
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
        if (!conf.is_object() || listed(list, name))
            continue;
        MCPServerEntry e = MCPServerEntry::fromConfig(name, conf, source);
        e.localFolder = scope;
        e.isActive = false;
        e.status = MCPStatus::idle();
        list.push_back(std::move(e));
    }
}

// Runs on the file worker: everything the list shows, read from the files,
// and why ~/.claude.json contributed nothing when it is there but refused.
struct LoadedList {
    std::vector<MCPServerEntry> servers;
    std::string error;
};

LoadedList readServerList(const std::optional<std::string>& folder) {
    LoadedList loaded;
    auto& list = loaded.servers;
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
            if (conf.is_object() && !listed(list, name))
                list.push_back(MCPServerEntry::fromConfig(name, conf, ConfigSource::claudeJson));
    }
    if (folder)
        addSwitchedOff(list, folder);
    addSwitchedOff(list, std::nullopt);

    if (folder) {
        const json project = readObject(*folder + "/.mcp.json");
        if (const json* servers = serversOf(project))
            for (const auto& [name, conf] : servers->items())
                if (conf.is_object() && !listed(list, name))
                    list.push_back(
                        MCPServerEntry::fromConfig(name, conf, ConfigSource::projectJson));
    }

    const json cache = readObject(needsAuthCachePath());
    if (cache.is_object())
        for (const auto& [name, ignored] : cache.items())
            if (!listed(list, name))
                list.push_back(bareEntry(name, ConfigSource::claudeAI, MCPStatus::needsAuth()));

    std::stable_sort(list.begin(), list.end(), MCPServerNames::orderBefore);
    return loaded;
}

// ---- the file work of edits, run on the worker ----

Result<void> switchOff(const MCPServerEntry& e) {
    // The definition goes to our store first, so that a write cut short can
    // leave it in both files (the load keeps the active one) but never in
    // neither. Its text goes as the file holds it, every number's spelling
    // with it, for switching it back on.
    bool stored = false;
    auto written = ClaudeConfigFile::changeServer(
        e.id,
        [&](const ClaudeConfigFile::CurrentServer& current) -> Result<std::optional<json>> {
            auto put = current.value.is_object()
                           ? MCPDeactivatedStore::put(e.id, current.spelling, e.localFolder)
                           : MCPDeactivatedStore::put(e.id, e.configObject(), e.localFolder);
            if (!put)
                return makeError(put.error());
            stored = true;
            return std::optional<json>();
        },
        e.localFolder);
    if (!written && stored)
        (void)MCPDeactivatedStore::remove(e.id, e.localFolder);
    return written;
}

Result<void> switchOn(const MCPServerEntry& e) {
    const auto stored = MCPDeactivatedStore::find(e.id, e.localFolder);
    json object = stored ? stored->value : json::object();
    e.applyModelledFields(object);
    auto written = ClaudeConfigFile::changeServer(
        e.id,
        [&](const ClaudeConfigFile::CurrentServer& current) -> Result<std::optional<json>> {
            if (!current.value.is_null())
                return std::optional<json>(current.value); // defined again meanwhile: keep that
            return std::optional<json>(object);
        },
        e.localFolder,
        stored ? std::optional<JSONTextMerge::Spelling>(stored->spelling) : std::nullopt);
    if (written)
        if (auto removed = MCPDeactivatedStore::remove(e.id, e.localFolder); !removed)
            VRLog::error("Failed to update switched-off MCP servers: " + removed.error());
    return written;
}

Result<void> writeEdit(const MCPServerEntry& e) {
    if (e.isActive)
        return ClaudeConfigFile::changeServer(
            e.id,
            [&](const ClaudeConfigFile::CurrentServer& current) -> Result<std::optional<json>> {
                json object = current.value.is_object() ? current.value : json::object();
                e.applyModelledFields(object);
                return std::optional<json>(std::move(object));
            },
            e.localFolder);
    const auto stored = MCPDeactivatedStore::find(e.id, e.localFolder);
    json object = stored ? stored->value : json::object();
    e.applyModelledFields(object);
    return MCPDeactivatedStore::put(e.id, object, e.localFolder);
}

Result<void> writeAdd(const MCPServerEntry& e, const std::map<std::string, std::string>& headers) {
    return ClaudeConfigFile::changeServer(
        e.id, [&](const ClaudeConfigFile::CurrentServer& current) -> Result<std::optional<json>> {
            // Our list may be older than the file: never replace a server we do not know.
            if (!current.value.is_null())
                return makeError("a server named \"" + e.id + "\" is already in claude.json");
            json object = e.configObject();
            if (!headers.empty())
                object["headers"] = headers;
            return std::optional<json>(std::move(object));
        });
}

MCPRemoveResult writeRemoval(const MCPServerEntry& e) {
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

} // namespace

MCPServerRegistry::MCPServerRegistry()
    : runner_(std::make_unique<ClaudeMCPListRunner>(
          [this](const ClaudeMCPListRunner::Outcome& o) { onDiscoveryFinished(o); })),
      self_(std::make_shared<MCPServerRegistry*>(this)),
      worker_(std::make_unique<MCPFileWorker>()) {}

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
    if (watch_)
        watch_->setFiles(followedFiles());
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
    requestRead(true, {});
}

void MCPServerRegistry::rereadFiles(std::function<void()> finished) {
    ++rereadCount_;
    requestRead(false, std::move(finished));
}

void MCPServerRegistry::requestRead(bool full, std::function<void()> finished) {
    const auto folder = projectDirectory_;
    const uint64_t ticket = ++loadTicket_;
    fullLoadPending_ = fullLoadPending_ || full;
    worker_->run<LoadedList>(
        [folder] { return readServerList(folder); },
        [this, ticket, finished = std::move(finished)](LoadedList loaded) {
            // A newer read is on its way (another folder, perhaps): it
            // delivers instead, as a full load if a read it replaces was one.
            publishedTicket_ = ticket;
            if (ticket == loadTicket_) {
                if (std::exchange(fullLoadPending_, false))
                    publishLoad(std::move(loaded.servers), std::move(loaded.error));
                else
                    publishReread(std::move(loaded.servers), std::move(loaded.error));
            }
            if (finished)
                finished();
        });
}

void MCPServerRegistry::followFiles(TimerScheduler& timers) {
    if (watch_)
        return;
    throttle_ = std::make_unique<FileReadThrottle>(
        timers, [this](std::function<void()> finished) { rereadFiles(std::move(finished)); });
    watch_ =
        std::make_unique<FileChangeWatch>([this](const std::string&) { throttle_->changed(); });
    watch_->setFiles(followedFiles());
}

std::vector<std::string> MCPServerRegistry::followedFiles() const {
    std::vector<std::string> files{ClaudeConfigFile::path(), needsAuthCachePath()};
    if (projectDirectory_)
        files.push_back(*projectDirectory_ + "/.mcp.json");
    return files;
}

void MCPServerRegistry::noteLoadError(std::string error) {
    // A refused file must not pass for one without servers: the reason
    // stands until a load reads the file again (or an edit reports anew).
    if (!error.empty())
        setLastError(error);
    else if (lastError_ == loadError_)
        setLastError({});
    loadError_ = std::move(error);
}

void MCPServerRegistry::publishLoad(std::vector<MCPServerEntry> list, std::string error) {
    lastReadIds_ = idsOf(list);
    setServers(std::move(list));
    noteLoadError(std::move(error));
    ++generation_;
    requestDiscovery(std::exchange(refreshAfterLoad_, false));
}

// Unlike a load, no new generation: a discovery under way still describes
// this folder's servers, and its statuses are welcome.
void MCPServerRegistry::publishReread(std::vector<MCPServerEntry> list, std::string error) {
    // Half-written by hand, perhaps: the list stays as it was until the
    // next change of the file is read.
    const bool refused = !error.empty();
    noteLoadError(std::move(error));
    if (!refused) {
        std::set<std::string> ids = idsOf(list);
        if (auto merged = MCPRereadMerge::merge(servers_, std::move(list), lastReadIds_))
            setServers(std::move(*merged));
        lastReadIds_ = std::move(ids);
    }
    if (std::exchange(refreshAfterLoad_, false))
        requestDiscovery(true);
}

bool MCPServerRegistry::hasPendingFileWork() const {
    return worker_->pending() > 0 || (throttle_ && !throttle_->isQuiet());
}

bool MCPServerRegistry::hasPendingLoad() const {
    return loadTicket_ != publishedTicket_;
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
    const bool isNew = it == list.end();
    if (isNew) {
        MCPServerEntry e = bareEntry(n, ConfigSource::discovered, status);
        e.serverVersion = version;
        e.connectionTime = connectionTime;
        list.push_back(std::move(e));
        // In its place at once, not wherever the next discovery re-sorts it.
        sortServers(list);
    } else {
        it->status = status;
        if (version)
            it->serverVersion = version;
        if (connectionTime)
            it->connectionTime = connectionTime;
    }
    setServers(std::move(list));
    if (isNew && !n.empty())
        classifyFromFiles({n});
}

// ---- discovery and tests ----

void MCPServerRegistry::requestDiscovery(bool isRefresh) {
    runner_->request({projectDirectory_, generation_, isRefresh});
}

void MCPServerRegistry::refreshAllStatuses() {
    if (isRefreshing_)
        return;
    setIsRefreshing(true);
    // A load under way would replace what this run finds: run after it instead.
    if (hasPendingLoad())
        refreshAfterLoad_ = true;
    else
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
    std::vector<std::string> unknown;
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
        if (e.source == ConfigSource::discovered)
            unknown.push_back(e.id);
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
    classifyFromFiles(std::move(unknown));
}

// A server the tool reports that our list lacks was most often added by
// `claude mcp add` since we read the files; shown as the tool describes it,
// it would pass for a cloud server without Edit or Remove until a restart.
// The files are read again (without another discovery, which would report
// it again) and such a server takes its place and scope from them.
void MCPServerRegistry::classifyFromFiles(std::vector<std::string> names) {
    if (names.empty())
        return;
    const auto folder = projectDirectory_;
    const uint64_t generation = generation_;
    worker_->run<LoadedList>(
        [folder] { return readServerList(folder); },
        [this, names = std::move(names), generation](LoadedList loaded) {
            // A load since then read the files itself.
            if (generation != generation_)
                return;
            std::vector<MCPServerEntry> list = servers_;
            for (auto& e : list) {
                if (e.source != ConfigSource::discovered ||
                    std::find(names.begin(), names.end(), e.id) == names.end())
                    continue;
                auto it =
                    std::find_if(loaded.servers.begin(), loaded.servers.end(), [&](const auto& f) {
                        return f.id == e.id && !configSourceIsCloud(f.source);
                    });
                if (it == loaded.servers.end())
                    continue;
                MCPServerEntry fromFile = *it;
                if (fromFile.isActive)
                    fromFile.status = e.status;
                fromFile.serverVersion = e.serverVersion;
                fromFile.connectionTime = e.connectionTime;
                e = std::move(fromFile);
            }
            sortServers(list);
            setServers(std::move(list));
        });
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

// ---- edits ----

void MCPServerRegistry::replaceEntry(const std::string& id, const MCPServerEntry& entry,
                                     std::vector<MCPServerEntry>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.id == id; });
    if (it != list.end())
        *it = entry;
}

void MCPServerRegistry::finishEdit(const Result<void>& written, const EditDone& done,
                                   const std::function<void(std::vector<MCPServerEntry>&)>& apply) {
    if (!written) {
        // Claude Code holding its lock is no failure of ours: the user only
        // needs to try again.
        failEdit(written.error() == ClaudeConfigLock::kBusyMessage
                     ? written.error()
                     : "Failed to write claude.json: " + written.error());
    } else {
        setLastError({});
        std::vector<MCPServerEntry> list = servers_;
        apply(list);
        setServers(std::move(list));
    }
    if (done)
        done(written);
}

bool MCPServerRegistry::addServer(const std::string& name, const std::string& command,
                                  const std::vector<std::string>& args, const StringMap& env,
                                  const std::optional<std::string>& url, const StringMap& headers,
                                  EditDone done) {
    const std::string n = MCPServerNames::sanitize(name);
    if (n.empty() || find(n) ||
        std::find(pendingAdds_.begin(), pendingAdds_.end(), n) != pendingAdds_.end())
        return false;
    MCPServerEntry e;
    e.id = e.name = n;
    e.command = command;
    e.args = args;
    e.envVars = env;
    e.url = url;
    e.transport = url ? "http" : "stdio";
    e.source = ConfigSource::claudeJson;
    e.isFirstParty = MCPServerNames::isFirstParty(n);
    pendingAdds_.push_back(n);
    worker_->run<Result<void>>([e, headers] { return writeAdd(e, headers); },
                               [this, e, done = std::move(done)](Result<void> written) {
                                   std::erase(pendingAdds_, e.id);
                                   finishEdit(written, done,
                                              [&](std::vector<MCPServerEntry>& list) {
                                                  if (!listed(list, e.id))
                                                      list.push_back(e);
                                              });
                               });
    return true;
}

bool MCPServerRegistry::toggleServer(const std::string& name, EditDone done) {
    const MCPServerEntry* entry = find(name);
    if (!entry || !configSourceIsEditable(entry->source))
        return false;
    const MCPServerEntry e = *entry;
    worker_->run<Result<void>>(
        [e] { return e.isActive ? switchOff(e) : switchOn(e); },
        [this, e, done = std::move(done)](Result<void> written) {
            finishEdit(written, done, [&](std::vector<MCPServerEntry>& list) {
                MCPServerEntry changed = e;
                changed.isActive = !e.isActive;
                changed.status = changed.isActive ? MCPStatus::unknown() : MCPStatus::idle();
                replaceEntry(e.id, changed, list);
            });
            // Switched on, it is checked like a server just added: no
            // discovery may come for minutes, and it would wait till then.
            if (written && !e.isActive)
                checkServer(e.id);
        });
    return true;
}

bool MCPServerRegistry::updateServer(const std::string& id, const std::string& command,
                                     const std::vector<std::string>& args, const StringMap& env,
                                     const std::optional<std::string>& url, EditDone done) {
    const MCPServerEntry* entry = find(id);
    if (!entry || !configSourceIsEditable(entry->source))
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
    worker_->run<Result<void>>(
        [e] { return writeEdit(e); },
        [this, e, done = std::move(done)](Result<void> written) {
            finishEdit(written, done,
                       [&](std::vector<MCPServerEntry>& list) { replaceEntry(e.id, e, list); });
        });
    return true;
}

MCPServerRegistry::RemoveResult MCPServerRegistry::removeServer(const std::string& name,
                                                                RemoveDone done) {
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
    const MCPServerEntry e = *entry;
    worker_->run<RemoveResult>(
        [e] { return writeRemoval(e); },
        [this, e, done = std::move(done)](RemoveResult result) {
            if (result.kind == Kind::success) {
                setLastError({});
                std::vector<MCPServerEntry> list = servers_;
                std::erase_if(list, [&](const auto& x) { return x.id == e.id; });
                setServers(std::move(list));
            } else {
                failEdit("Could not remove \"" + e.id + "\": " +
                         (result.message.empty() ? std::string("not written") : result.message));
            }
            if (done)
                done(result);
        });
    return RemoveResult::make(Kind::pending);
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

// The MCP server list: its snapshots, loading and following Claude Code's
// files, status intake and checks, and the edits. The file work runs on the
// worker (MCPServerListReader, MCPServerWrites); what reports change in the
// list is worked out by MCPStatusMerge and MCPRereadMerge.
#include "core/mcp/MCPServerRegistry.h"

#include "base/VRLog.h"
#include "core/mcp/ClaudeConfigFile.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "core/mcp/FileReadThrottle.h"
#include "core/mcp/MCPEndpointProbe.h"
#include "core/mcp/MCPFileWorker.h"
#include "core/mcp/MCPRereadMerge.h"
#include "core/mcp/MCPServerListReader.h"
#include "core/mcp/MCPServerNames.h"
#include "core/mcp/MCPServerWrites.h"
#include "core/mcp/MCPStatusMerge.h"
#include "platform/FileChangeWatch.h"

#include <algorithm>
#include <utility>

namespace vantorel {

namespace {

using Loaded = MCPServerListReader::Loaded;

std::set<std::string> idsOf(const MCPServerSnapshot::Pointers& list) {
    std::set<std::string> ids;
    for (const auto& e : list)
        ids.insert(e->id);
    return ids;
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

void MCPServerRegistry::setDiscoveryTimeLimit(std::chrono::seconds limit,
                                              std::chrono::seconds perServer) {
    runner_->setTimeLimit(limit, perServer);
}

void MCPServerRegistry::setProjectDirectory(std::optional<std::string> directory) {
    if (directory == projectDirectory_)
        return;
    projectDirectory_ = std::move(directory);
    if (watch_)
        watch_->setFiles(followedFiles());
    projectDirectoryChanged_.emit();
}

void MCPServerRegistry::setServers(Pointers servers) {
    MCPServerSnapshot next = servers_.sharingWith(std::move(servers));
    if (next.isSameAs(servers_))
        return;
    servers_ = std::move(next);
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
    worker_->run<Loaded>(
        [folder, shown = servers_] { return MCPServerListReader::read(folder, shown); },
        [this, ticket, finished = std::move(finished)](Loaded loaded) {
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
    std::vector<std::string> files{ClaudeConfigFile::path(),
                                   MCPServerListReader::needsAuthCachePath()};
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

void MCPServerRegistry::publishLoad(Pointers list, std::string error) {
    lastReadIds_ = idsOf(list);
    setServers(std::move(list));
    noteLoadError(std::move(error));
    ++generation_;
    requestDiscovery(std::exchange(refreshAfterLoad_, false));
}

// Unlike a load, no new generation: a discovery under way still describes
// this folder's servers, and its statuses are welcome.
void MCPServerRegistry::publishReread(Pointers list, std::string error) {
    // Half-written by hand, perhaps: the list stays as it was until the
    // next change of the file is read.
    const bool refused = !error.empty();
    noteLoadError(std::move(error));
    if (!refused) {
        std::set<std::string> ids = idsOf(list);
        if (auto merged = MCPRereadMerge::merge(servers_.pointers(), std::move(list), lastReadIds_))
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
    Pointers list = servers_.pointers();
    const bool isNew = MCPStatusMerge::reportStatus(list, n, status, version, connectionTime);
    setServers(std::move(list));
    if (isNew && !n.empty())
        classifyFromFiles({n});
}

// ---- discovery and tests ----

void MCPServerRegistry::requestDiscovery(bool isRefresh) {
    runner_->request({projectDirectory_, generation_, isRefresh, servers_.size()});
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
        Pointers list = servers_.pointers();
        auto unknown = MCPStatusMerge::mergeDiscovered(list, outcome.servers);
        // A local server being checked that the tool did not report (it
        // failed to run, or the run began before the server was written)
        // goes back to waiting rather than showing "connecting" for ever.
        if (outcome.request.isRefresh)
            MCPStatusMerge::forgetUnreportedChecks(list, outcome.servers);
        // One new list for the whole run.
        setServers(std::move(list));
        classifyFromFiles(std::move(unknown));
    }
    if (outcome.request.isRefresh)
        setIsRefreshing(false);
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
    worker_->run<Loaded>(
        [folder, shown = servers_] { return MCPServerListReader::read(folder, shown); },
        [this, names = std::move(names), generation](Loaded loaded) {
            // A load since then read the files itself.
            if (generation != generation_)
                return;
            Pointers list = servers_.pointers();
            MCPStatusMerge::classifyFromFiles(list, names, loaded.servers);
            setServers(std::move(list));
        });
}

void MCPServerRegistry::testConnection(const std::string& id) {
    const MCPServerPtr entry = find(id);
    if (!entry)
        return;
    Pointers list = servers_.pointers();
    MCPServerSnapshot::change(list, id,
                              [](MCPServerEntry& e) { e.status = MCPStatus::connecting(); });
    setServers(std::move(list));
    if (!MCPStatusMerge::isRemoteAddress(entry->url)) {
        refreshAllStatuses();
        return;
    }
    std::weak_ptr<MCPServerRegistry*> weak = self_;
    MCPEndpointProbe::probeInBackground(*entry->url, [weak, id](MCPEndpointProbe::Result r) {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        MCPServerRegistry& registry = **self;
        Pointers updated = registry.servers_.pointers();
        if (MCPServerSnapshot::change(updated, id, [&](MCPServerEntry& e) {
                e.status = r.status;
                e.connectionTime = r.latency;
            }))
            registry.setServers(std::move(updated));
    });
}

void MCPServerRegistry::checkServers(const std::vector<std::string>& ids) {
    Pointers list = servers_.pointers();
    const auto checks = MCPStatusMerge::startChecks(list, ids);
    if (checks.discover) {
        setServers(std::move(list));
        setIsRefreshing(true);
        requestDiscovery(true);
    }
    for (const auto& id : checks.remote)
        testConnection(id);
}

// ---- edits ----

void MCPServerRegistry::finishEdit(const Result<void>& written, const EditDone& done,
                                   const std::function<void(Pointers&)>& apply) {
    if (!written) {
        // Claude Code holding its lock is no failure of ours: the user only
        // needs to try again.
        failEdit(written.error() == ClaudeConfigLock::kBusyMessage
                     ? written.error()
                     : "Failed to write claude.json: " + written.error());
    } else {
        setLastError({});
        Pointers list = servers_.pointers();
        apply(list);
        listWrittenAdds(list);
        setServers(std::move(list));
    }
    // The last add of several failed: the others written are listed still.
    if (pendingAdds_.empty() && !writtenAdds_.empty()) {
        Pointers list = servers_.pointers();
        listWrittenAdds(list);
        setServers(std::move(list));
    }
    if (done)
        done(written);
}

void MCPServerRegistry::listWrittenAdds(Pointers& list) {
    for (const auto& added : writtenAdds_)
        if (std::none_of(list.begin(), list.end(),
                         [&](const auto& x) { return x->id == added->id; }))
            list.push_back(added);
    writtenAdds_.clear();
}

bool MCPServerRegistry::addServer(const std::string& name, const std::string& command,
                                  MCPServerEntry::Args args, MCPServerEntry::Env env,
                                  const std::optional<std::string>& url, const StringMap& headers,
                                  EditDone done) {
    const std::string n = MCPServerNames::sanitize(name);
    if (n.empty() || find(n) ||
        std::find(pendingAdds_.begin(), pendingAdds_.end(), n) != pendingAdds_.end())
        return false;
    MCPServerEntry e;
    e.id = e.name = n;
    e.command = command;
    e.args = std::move(args);
    e.envVars = std::move(env);
    e.url = url;
    e.transport = url ? "http" : "stdio";
    e.source = ConfigSource::claudeJson;
    e.isFirstParty = MCPServerNames::isFirstParty(n);
    const MCPServerPtr added = MCPServerSnapshot::share(std::move(e));
    pendingAdds_.push_back(n);
    worker_->run<Result<void>>(
        [added, headers] { return MCPServerWrites::add(*added, headers); },
        [this, added, done = std::move(done)](Result<void> written) {
            std::erase(pendingAdds_, added->id);
            // A paste's servers are written one after the other: the list
            // changes once, when the last is written, not once per server,
            // each change costing every view of the list an update.
            if (written && !pendingAdds_.empty()) {
                setLastError({});
                writtenAdds_.push_back(added);
                if (done)
                    done(written);
                return;
            }
            finishEdit(written, done, [&](Pointers& list) {
                if (std::none_of(list.begin(), list.end(),
                                 [&](const auto& x) { return x->id == added->id; }))
                    list.push_back(added);
            });
        });
    return true;
}

bool MCPServerRegistry::toggleServer(const std::string& name, EditDone done) {
    const MCPServerPtr e = find(name);
    if (!e || !configSourceIsEditable(e->source))
        return false;
    worker_->run<Result<void>>(
        [e] {
            return e->isActive ? MCPServerWrites::switchOff(*e) : MCPServerWrites::switchOn(*e);
        },
        [this, e, done = std::move(done)](Result<void> written) {
            finishEdit(written, done, [&](Pointers& list) {
                MCPServerSnapshot::change(list, e->id, [&](MCPServerEntry& changed) {
                    changed = *e;
                    changed.isActive = !e->isActive;
                    changed.status = changed.isActive ? MCPStatus::unknown() : MCPStatus::idle();
                });
            });
            // Switched on, it is checked like a server just added: no
            // discovery may come for minutes, and it would wait till then.
            if (written && !e->isActive)
                checkServer(e->id);
        });
    return true;
}

bool MCPServerRegistry::updateServer(const std::string& id, const std::string& command,
                                     MCPServerEntry::Args args, MCPServerEntry::Env env,
                                     const std::optional<std::string>& url, EditDone done) {
    const MCPServerPtr entry = find(id);
    if (!entry || !configSourceIsEditable(entry->source))
        return false;
    MCPServerEntry e = *entry;
    e.command = command;
    e.args = std::move(args);
    e.envVars = std::move(env);
    // An SSE server edited with its address must stay SSE, or it stops working.
    const bool keepsRemoteType = url && e.url && (e.transport == "http" || e.transport == "sse");
    e.url = url;
    if (!keepsRemoteType)
        e.transport = url ? "http" : "stdio";
    e.status = MCPStatus::unknown();
    const MCPServerPtr edited = MCPServerSnapshot::share(std::move(e));
    worker_->run<Result<void>>([edited] { return MCPServerWrites::edit(*edited); },
                               [this, edited, done = std::move(done)](Result<void> written) {
                                   finishEdit(written, done, [&](Pointers& list) {
                                       for (auto& x : list)
                                           if (x->id == edited->id)
                                               x = edited;
                                   });
                               });
    return true;
}

MCPServerRegistry::RemoveResult MCPServerRegistry::removeServer(const std::string& name,
                                                                RemoveDone done) {
    using Kind = RemoveResult::Kind;
    const MCPServerPtr entry = find(name);
    if (!entry)
        return RemoveResult::make(Kind::notFound);
    if (configSourceIsCloud(entry->source))
        return RemoveResult::make(Kind::cloudServer);
    if (entry->source == ConfigSource::projectJson)
        return RemoveResult::make(Kind::projectServer,
                                  "\"" + name +
                                      "\" is defined in the project's .mcp.json; remove it there");
    worker_->run<RemoveResult>(
        [entry] { return MCPServerWrites::remove(*entry); },
        [this, entry, done = std::move(done)](RemoveResult result) {
            if (result.kind == Kind::success) {
                setLastError({});
                Pointers list = servers_.pointers();
                std::erase_if(list, [&](const auto& x) { return x->id == entry->id; });
                setServers(std::move(list));
            } else {
                failEdit("Could not remove \"" + entry->id + "\": " +
                         (result.message.empty() ? std::string("not written") : result.message));
            }
            if (done)
                done(result);
        });
    return RemoveResult::make(Kind::pending);
}

std::optional<std::string> MCPServerRegistry::configJSON(const std::string& name) const {
    const MCPServerPtr it = find(name);
    if (!it)
        return std::nullopt;
    // Members in the order a person writes them, unlike the sorted file.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (!it->command.empty())
        object["command"] = it->command;
    if (!it->args.empty())
        object["args"] = it->args.get();
    if (!it->envVars.empty())
        object["env"] = it->envVars.get();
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

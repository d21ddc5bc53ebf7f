// Merging reports about servers into the shared entries of the server list.
#include "core/mcp/MCPStatusMerge.h"

#include "core/mcp/MCPServerNames.h"
#include "core/mcp/MCPServerRegistry.h"

#include <algorithm>
#include <utility>

namespace vantorel {

namespace {

// A string shorter than the prefix compares unequal, so it yields false rather than reading past
// its end.
bool beginsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Stable, so entries that orderBefore ranks equal keep their current relative order.
void sortList(MCPServerSnapshot::Pointers& list) {
    std::stable_sort(list.begin(), list.end(), [](const MCPServerPtr& a, const MCPServerPtr& b) {
        return MCPServerNames::orderBefore(*a, *b);
    });
}

} // namespace

// Any address starting with "http", including "https", counts as remote; a missing url does not.
bool MCPStatusMerge::isRemoteAddress(const std::optional<std::string>& url) {
    return url && beginsWith(*url, "http");
}

// An entry for a server known only from a report: its id and name are both the reported name, and
// its transport is "remote" until a caller sets it otherwise.
MCPServerEntry MCPStatusMerge::reportedEntry(const std::string& name, ConfigSource source,
                                             MCPStatus status) {
    MCPServerEntry e;
    e.id = e.name = name;
    e.transport = "remote";
    e.status = std::move(status);
    e.isFirstParty = MCPServerNames::isFirstParty(name);
    e.source = source;
    return e;
}

// A report matches an exact id first, then the first entry whose name contains the reported name,
// or is contained in it, ignoring case. For example, "github" matches "GitHub Tools". A server
// with no match is added as discovered, and true is returned only in that case.
bool MCPStatusMerge::reportStatus(Pointers& list, const std::string& id, const MCPStatus& status,
                                  const std::optional<std::string>& version,
                                  const std::optional<std::string>& connectionTime) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->id == id; });
    if (it == list.end())
        it = std::find_if(list.begin(), list.end(), [&](const auto& e) {
            return MCPServerNames::containsIgnoringCase(e->name, id) ||
                   MCPServerNames::containsIgnoringCase(id, e->name);
        });
    if (it == list.end()) {
        MCPServerEntry e = reportedEntry(id, ConfigSource::discovered, status);
        e.serverVersion = version;
        e.connectionTime = connectionTime;
        list.push_back(MCPServerSnapshot::share(std::move(e)));
        // In its place at once, not wherever the next discovery re-sorts it.
        sortList(list);
        return true;
    }
    MCPServerEntry e = **it;
    e.status = status;
    // A report without a version or connection time keeps the ones already known.
    if (version)
        e.serverVersion = version;
    if (connectionTime)
        e.connectionTime = connectionTime;
    if (!(e == **it))
        *it = MCPServerSnapshot::share(std::move(e));
    return false;
}

// Entries match only by exact name. New names beginning with "claude.ai " become cloud entries.
// Other new names come back in the returned list so the caller can look them up in the files. An
// http target becomes the url; any other target becomes a stdio command.
std::vector<std::string>
MCPStatusMerge::mergeDiscovered(Pointers& list, const std::vector<DiscoveredServer>& found) {
    const std::string cloudPrefix = std::string(MCPServerRegistry::kCloudServicePrefix) + " ";
    std::vector<std::string> unknown;
    for (const auto& d : found) {
        const bool remote = beginsWith(d.target, "http");
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& e) { return e->name == d.name; });
        if (it != list.end()) {
            MCPServerEntry e = **it;
            e.status = d.status;
            // An address from the files wins: the reported target fills the url only when the
            // entry has none.
            if (!e.url && remote)
                e.url = d.target;
            if (!(e == **it))
                *it = MCPServerSnapshot::share(std::move(e));
            continue;
        }
        MCPServerEntry e = reportedEntry(d.name,
                                         beginsWith(d.name, cloudPrefix) ? ConfigSource::claudeAI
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
        list.push_back(MCPServerSnapshot::share(std::move(e)));
    }
    // A server added here stood at the end until now.
    sortList(list);
    return unknown;
}

// A local server that is still connecting and was not listed by this discovery run falls back to
// unknown, so it does not stay connecting. Remote servers are checked at their own endpoint, so
// they are left alone.
void MCPStatusMerge::forgetUnreportedChecks(Pointers& list,
                                            const std::vector<DiscoveredServer>& found) {
    MCPServerSnapshot::changeEach(list, [&](MCPServerEntry& e) {
        if (e.status.kind != MCPStatus::Kind::connecting || isRemoteAddress(e.url) ||
            std::any_of(found.begin(), found.end(),
                        [&](const auto& d) { return d.name == e.name; }))
            return false;
        e.status = MCPStatus::unknown();
        return true;
    });
}

// Each discovered entry named in `names` is replaced by the file's non-cloud definition of that
// id. The reported version and connection time are kept. The reported status is kept only if the
// file's copy is active; otherwise the file's status stands. The list is then re-sorted.
void MCPStatusMerge::classifyFromFiles(Pointers& list, const std::vector<std::string>& names,
                                       const Pointers& read) {
    for (auto& shown : list) {
        const MCPServerEntry& e = *shown;
        if (e.source != ConfigSource::discovered ||
            std::find(names.begin(), names.end(), e.id) == names.end())
            continue;
        auto it = std::find_if(read.begin(), read.end(), [&](const auto& f) {
            return f->id == e.id && !configSourceIsCloud(f->source);
        });
        if (it == read.end())
            continue;
        MCPServerEntry fromFile = **it;
        if (fromFile.isActive)
            fromFile.status = e.status;
        fromFile.serverVersion = e.serverVersion;
        fromFile.connectionTime = e.connectionTime;
        shown = MCPServerSnapshot::share(std::move(fromFile));
    }
    sortList(list);
}

// Only active servers named in `ids` are checked. Remote ones are collected for an endpoint check
// and left unchanged. The rest are marked connecting and set `discover`, so one discovery run
// covers them all.
MCPStatusMerge::Checks MCPStatusMerge::startChecks(Pointers& list,
                                                   const std::vector<std::string>& ids) {
    Checks checks;
    MCPServerSnapshot::changeEach(list, [&](MCPServerEntry& e) {
        if (!e.isActive || std::find(ids.begin(), ids.end(), e.id) == ids.end())
            return false;
        if (isRemoteAddress(e.url)) {
            checks.remote.push_back(e.id);
            return false;
        }
        e.status = MCPStatus::connecting();
        checks.discover = true;
        return true;
    });
    return checks;
}

} // namespace vantorel

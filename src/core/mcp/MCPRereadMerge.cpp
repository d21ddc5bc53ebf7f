// The merge of a fresh read of Claude Code's files into the shown server list.
#include "core/mcp/MCPRereadMerge.h"

#include "core/mcp/MCPServerNames.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vantorel {

namespace {

// What was reported about a server rather than read from its definition.
struct Reported {
    MCPStatus status;
    std::optional<std::string> serverVersion;
    std::optional<std::string> connectionTime;
    std::optional<std::string> url;

    static Reported of(const MCPServerEntry& e) {
        return {e.status, e.serverVersion, e.connectionTime, e.url};
    }
    void applyTo(MCPServerEntry& e) const {
        e.status = status;
        e.serverVersion = serverVersion;
        e.connectionTime = connectionTime;
        e.url = url;
    }
};

// Gives `read` what was reported about `shown`; true when they are then the
// same server, which keeps it. Otherwise `read` is left as it was read.
bool takeReported(MCPServerEntry& read, const MCPServerEntry& shown) {
    const Reported own = Reported::of(read);
    read.status = shown.status;
    read.serverVersion = shown.serverVersion;
    read.connectionTime = shown.connectionTime;
    // The needs-auth cache names a cloud server without its address, which
    // the tool's listing filled in: not a change of the server.
    if (configSourceIsCloud(read.source) && !read.url)
        read.url = shown.url;
    if (read == shown)
        return true;
    own.applyTo(read);
    return false;
}

} // namespace

std::optional<MCPServerSnapshot::Pointers>
MCPRereadMerge::merge(const MCPServerSnapshot::Pointers& shown, MCPServerSnapshot::Pointers read,
                      const std::set<std::string>& readBefore) {
    std::map<std::string, const MCPServerPtr*> shownById;
    for (const auto& s : shown)
        shownById.emplace(s->id, &s);
    std::set<std::string> reread;
    // A server we just added stands at the end of the list until something
    // changes: reading it back alone does not move it.
    bool unchanged = true;

    MCPServerSnapshot::Pointers out;
    out.reserve(shown.size() + read.size());
    for (auto& readEntry : read) {
        reread.insert(readEntry->id);
        const auto it = shownById.find(readEntry->id);
        const MCPServerPtr* shownEntry = it == shownById.end() ? nullptr : it->second;
        // Shared with the list before the read when unchanged (the reader
        // makes that cheap): a copy costs no argument text.
        MCPServerEntry r = *readEntry;
        const MCPServerEntry* s = shownEntry ? shownEntry->get() : nullptr;
        if (s && takeReported(r, *s)) {
            out.push_back(*shownEntry);
            continue;
        }
        unchanged = false;
        if (s && s->source == ConfigSource::discovered) {
            // Known so far only from the tool or the session: what they
            // reported is about the server the files now define.
            if (r.isActive)
                r.status = s->status;
            r.serverVersion = s->serverVersion;
            r.connectionTime = s->connectionTime;
        }
        // A server defined anew starts afresh: what was reported was about
        // its old definition.
        out.push_back(MCPServerSnapshot::share(std::move(r)));
    }
    // Servers the tool or the session reported and no file holds stay until
    // the next discovery; one the files held and no longer hold has gone.
    for (const auto& s : shown) {
        if (reread.count(s->id))
            continue;
        if (configSourceIsCloud(s->source) && !readBefore.count(s->id))
            out.push_back(s);
        else
            unchanged = false;
    }
    if (unchanged && out.size() == shown.size())
        return std::nullopt;
    std::stable_sort(out.begin(), out.end(), [](const MCPServerPtr& a, const MCPServerPtr& b) {
        return MCPServerNames::orderBefore(*a, *b);
    });
    return out;
}

} // namespace vantorel

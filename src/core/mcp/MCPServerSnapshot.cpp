// Making, changing and comparing snapshots of the MCP server list.
#include "core/mcp/MCPServerSnapshot.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vantorel {

namespace {
// One empty list shared by every default snapshot, so making one allocates nothing and entries_ is
// never null; begin, end, size and find all dereference it without checking.
const std::shared_ptr<const MCPServerSnapshot::Pointers>& noEntries() {
    static const auto none = std::make_shared<const MCPServerSnapshot::Pointers>();
    return none;
}
} // namespace

MCPServerSnapshot::MCPServerSnapshot() : entries_(noEntries()) {}

MCPServerSnapshot::MCPServerSnapshot(Pointers entries)
    : entries_(std::make_shared<const Pointers>(std::move(entries))) {}

MCPServerSnapshot::MCPServerSnapshot(std::vector<MCPServerEntry> entries) {
    Pointers shared;
    shared.reserve(entries.size());
    for (auto& e : entries)
        shared.push_back(share(std::move(e)));
    entries_ = std::make_shared<const Pointers>(std::move(shared));
}

MCPServerPtr MCPServerSnapshot::share(MCPServerEntry entry) {
    return std::make_shared<const MCPServerEntry>(std::move(entry));
}

// A linear scan that returns the first entry with that id, so with duplicate ids a later one is
// never found here.
MCPServerPtr MCPServerSnapshot::find(const std::string& id) const {
    for (const auto& e : *entries_)
        if (e->id == id)
            return e;
    return nullptr;
}

// Only the first entry with a matching id is changed. The change works on a copy, and the old
// pointer stays when the copy still compares equal, so a false return tells the caller there is
// nothing new to publish.
bool MCPServerSnapshot::change(Pointers& entries, const std::string& id,
                               const std::function<void(MCPServerEntry&)>& change) {
    for (auto& e : entries) {
        if (e->id != id)
            continue;
        MCPServerEntry changed = *e;
        change(changed);
        if (changed == *e)
            return false;
        e = share(std::move(changed));
        return true;
    }
    return false;
}

// A pointer is replaced only when `change` returns true and the copy also differs, so a callback
// that returns true without changing anything costs no new entry.
bool MCPServerSnapshot::changeEach(Pointers& entries,
                                   const std::function<bool(MCPServerEntry&)>& change) {
    bool any = false;
    for (auto& e : entries) {
        MCPServerEntry changed = *e;
        if (!change(changed) || changed == *e)
            continue;
        e = share(std::move(changed));
        any = true;
    }
    return any;
}

// Indexes the current entries by id; the string_view keys point into entries this snapshot keeps
// alive. If ids repeat, emplace keeps the first. Example: current {a#1, b#2}, next {a' equal to a,
// c} gives {a#1, c}.
MCPServerSnapshot MCPServerSnapshot::sharingWith(Pointers next) const {
    std::unordered_map<std::string_view, const MCPServerPtr*> byId;
    byId.reserve(entries_->size());
    for (const auto& e : *entries_)
        byId.emplace(e->id, &e);
    for (auto& e : next) {
        const auto it = byId.find(e->id);
        if (it != byId.end() && sameEntry(e, *it->second))
            e = *it->second;
    }
    return MCPServerSnapshot(std::move(next));
}

bool MCPServerSnapshot::isSameAs(const MCPServerSnapshot& other) const {
    // Comparing the two vectors compares the shared_ptrs, which compares addresses element by
    // element. Equal contents held at different addresses therefore count as different here,
    // unlike operator==.
    return entries_ == other.entries_ || *entries_ == *other.entries_;
}

bool MCPServerSnapshot::operator==(const MCPServerSnapshot& other) const {
    return entries_ == other.entries_ ||
           std::equal(entries_->begin(), entries_->end(), other.entries_->begin(),
                      other.entries_->end(), sameEntry);
}

} // namespace vantorel

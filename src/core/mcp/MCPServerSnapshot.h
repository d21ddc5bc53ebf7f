// The MCP server list as the registry publishes it: an immutable snapshot of
// shared, immutable entries. A change makes a new snapshot that shares every
// entry it leaves alone, so views keep the entries' pointers, tell what
// changed by comparing them, and copying a snapshot copies no server's text.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

using MCPServerPtr = std::shared_ptr<const MCPServerEntry>;

class MCPServerSnapshot {
  public:
    using Pointers = std::vector<MCPServerPtr>;

    // Walks the entries themselves, as a list of entries would.
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = MCPServerEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const MCPServerEntry*;
        using reference = const MCPServerEntry&;

        const_iterator() = default;
        explicit const_iterator(Pointers::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return a.at_ - b.at_;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.at_ <=> b.at_;
        }
        // The shared entry this position holds.
        const MCPServerPtr& shared() const { return *at_; }

      private:
        Pointers::const_iterator at_;
    };
    using iterator = const_iterator;
    using value_type = MCPServerEntry;
    using size_type = size_t;

    MCPServerSnapshot();
    explicit MCPServerSnapshot(Pointers entries);
    // Each entry becomes a shared one of its own (lists made by hand in tests).
    MCPServerSnapshot(std::vector<MCPServerEntry> entries);
    static MCPServerPtr share(MCPServerEntry entry);

    const_iterator begin() const { return const_iterator(entries_->begin()); }
    const_iterator end() const { return const_iterator(entries_->end()); }
    size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }
    const MCPServerEntry& operator[](size_t i) const { return *(*entries_)[i]; }
    const MCPServerEntry& at(size_t i) const { return *entries_->at(i); }
    const MCPServerEntry& front() const { return *entries_->front(); }

    const Pointers& pointers() const { return *entries_; }
    // The entry of that id, or none.
    MCPServerPtr find(const std::string& id) const;
    bool contains(const std::string& id) const { return find(id) != nullptr; }

    // A copy of the pointers with the entry of `id` changed by `change`:
    // the others stay shared. Nothing changes when there is no such entry or
    // `change` leaves it equal.
    static bool change(Pointers& entries, const std::string& id,
                       const std::function<void(MCPServerEntry&)>& change);
    // Changes every entry `change` returns true for (it gets a copy).
    static bool changeEach(Pointers& entries, const std::function<bool(MCPServerEntry&)>& change);

    // `next` with every entry equal to one of this snapshot (same id) replaced
    // by that one, so unchanged servers keep their pointers however they were
    // made (a file read afresh, a merge). Identity is compared first, so
    // shared arguments are never compared by their text.
    MCPServerSnapshot sharingWith(Pointers next) const;
    // Same entries in the same order, pointer for pointer.
    bool isSameAs(const MCPServerSnapshot& other) const;

    // Equal entries in the same order (pointers first, then contents).
    bool operator==(const MCPServerSnapshot& other) const;

  private:
    std::shared_ptr<const Pointers> entries_;
};

// The same server shown the same way: the same pointer, or equal contents.
inline bool sameEntry(const MCPServerPtr& a, const MCPServerPtr& b) {
    return a == b || (a && b && *a == *b);
}

} // namespace vantorel

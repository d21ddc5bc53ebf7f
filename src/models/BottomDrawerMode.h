// What the drawer above the status bar shows.
#pragma once

#include <string>

namespace vantorel {

// kase picks the case, and serverName matters only for mcpDetail. The other factories leave it
// empty, so the defaulted == holds for two modes of the same case.
struct BottomDrawerMode {
    enum class Case { mcpDetail, closed, cheatSheet, addMCP };

    Case kase = Case::closed;
    std::string serverName; // mcpDetail only

    static BottomDrawerMode closed() { return {}; }
    static BottomDrawerMode cheatSheet() { return {Case::cheatSheet, {}}; }
    static BottomDrawerMode addMCP() { return {Case::addMCP, {}}; }
    static BottomDrawerMode mcpDetail(std::string name) {
        return {Case::mcpDetail, std::move(name)};
    }

    bool isClosed() const { return kase == Case::closed; }

    friend bool operator==(const BottomDrawerMode&, const BottomDrawerMode&) = default;
};

} // namespace vantorel

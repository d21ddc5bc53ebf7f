// Which panes of the main window are on screen, and how wide they are.
#pragma once

#include "core/shell/ActiveTabState.h"
#include "core/shell/ShellState.h"

namespace vantorel {

struct ShellRegions {
    double sidebarWidth = 0;
    // The stage shows its empty state only when no session exists at all;
    // sessions without an active one leave it blank instead.
    bool showEmptyState = false;
    bool showDrawer = false;
    bool showInfoPanel = false;
    bool infoPanelCompact = true;
    // 0 while the panel is absent; includes the divider otherwise.
    double infoPanelWidth = 0;

    static ShellRegions compute(const ShellState& state, bool hasSessions,
                                const ActiveTabState& activeTab);

    friend bool operator==(const ShellRegions&, const ShellRegions&) = default;
};

} // namespace vantorel

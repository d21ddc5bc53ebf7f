// Which panes show for a given window state.
#include "core/shell/ShellRegions.h"

#include "core/shell/ShellLayout.h"

namespace vantorel {

ShellRegions ShellRegions::compute(const ShellState& state, bool hasSessions,
                                   const ActiveTabState& activeTab) {
    ShellRegions r;
    // A collapsed sidebar is 82 wide whatever its stored width; the stored width is clamped again
    // here.
    r.sidebarWidth = ShellLayout::sidebarWidth(state.sidebarCollapsed(), state.sidebarWidth());
    r.showEmptyState = !hasSessions;
    r.showDrawer = !state.drawerMode().isClosed();
    // The panel shows only for a Claude tab. The compact flag is copied even while the panel is
    // hidden, but the width stays 0 then.
    r.showInfoPanel = activeTab.isClaudeCodeTabActive;
    r.infoPanelCompact = state.infoPanelCollapsed();
    r.infoPanelWidth =
        r.showInfoPanel ? ShellLayout::infoPanelWidth(state.infoPanelCollapsed()) : 0;
    return r;
}

} // namespace vantorel

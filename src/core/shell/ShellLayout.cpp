// Pane sizes of the main window.
#include "core/shell/ShellLayout.h"

#include <algorithm>
#include <cmath>

namespace vantorel::ShellLayout {

double clampSidebarWidth(double width) {
    // NaN fails every comparison, so std::clamp would return it unchanged. It is caught first and
    // replaced by the default 260.
    if (std::isnan(width))
        return kSidebarDefaultWidth;
    // Example: 1000 becomes 360 and 50 becomes 182.
    return std::clamp(width, kSidebarMinWidth, kSidebarMaxWidth);
}

double sidebarWidth(bool collapsed, double expandedWidth) {
    return collapsed ? kSidebarCollapsedWidth : clampSidebarWidth(expandedWidth);
}

double infoPanelWidth(bool collapsed) {
    // Example: an expanded panel is 260 + 0.5 = 260.5 wide, and a compact one is 44.5.
    return (collapsed ? kInfoPanelCompactWidth : kInfoPanelExpandedWidth) + kPaneDividerWidth;
}

int drawerHeight(const BottomDrawerMode& mode) {
    switch (mode.kase) {
    case BottomDrawerMode::Case::closed:
        return 0;
    case BottomDrawerMode::Case::cheatSheet:
        return kCheatSheetHeight;
    case BottomDrawerMode::Case::addMCP:
        return kAddMCPHeight;
    case BottomDrawerMode::Case::mcpDetail:
        // -1 tells the caller to let the content size itself.
        return -1;
    }
    // This is reached only for a value outside the listed cases.
    return 0;
}

} // namespace vantorel::ShellLayout

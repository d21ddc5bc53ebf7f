// Sizes of the main window's panes and the rules that keep them in range.
#pragma once

#include "models/BottomDrawerMode.h"

namespace vantorel::ShellLayout {

inline constexpr int kDefaultWindowWidth = 1180;
inline constexpr int kDefaultWindowHeight = 720;
inline constexpr int kMinWindowWidth = 900;
inline constexpr int kMinWindowHeight = 600;

inline constexpr double kSidebarDefaultWidth = 260;
inline constexpr double kSidebarMinWidth = 182;
inline constexpr double kSidebarMaxWidth = 360;
inline constexpr double kSidebarCollapsedWidth = 82;

inline constexpr double kInfoPanelCompactWidth = 44;
inline constexpr double kInfoPanelExpandedWidth = 260;
inline constexpr double kPaneDividerWidth = 0.5;

inline constexpr int kCheatSheetHeight = 110;
inline constexpr int kAddMCPHeight = 200;

// Showing, hiding and switching the drawer and the information panel.
inline constexpr int kPaneAnimationMilliseconds = 150;
// Keyboard focus follows a newly shown terminal after the pane animation.
inline constexpr int kFocusDelayMilliseconds = 150;

// Session tints over the stage background.
inline constexpr double kCentreTintOpacity = 0.04;
inline constexpr double kInfoPanelTintOpacity = 0.025;

// A resize handle may report any number (a drag far off-screen, NaN from a
// zero-sized allocation); the sidebar only ever takes 182 to 360.
double clampSidebarWidth(double width);

// The width the sidebar occupies for its state.
double sidebarWidth(bool collapsed, double expandedWidth);

// The information panel's width including its divider.
double infoPanelWidth(bool collapsed);

// The drawer's content height for a mode; 0 when closed. A server's detail
// sizes itself (-1).
int drawerHeight(const BottomDrawerMode& mode);

} // namespace vantorel::ShellLayout

// The main window's pane state and its drawer toggles.
#include "core/shell/ShellState.h"

#include "core/shell/ShellLayout.h"

namespace vantorel {

// The sidebar starts at the default 260 wide.
ShellState::ShellState() : sidebarWidth_(ShellLayout::kSidebarDefaultWidth) {}

void ShellState::setSidebarCollapsed(bool collapsed) {
    // Every setter emits only on a real change, so setting the current value notifies nobody.
    if (sidebarCollapsed_ == collapsed)
        return;
    sidebarCollapsed_ = collapsed;
    sidebarCollapsedChanged_.emit(collapsed);
}

void ShellState::setSidebarWidth(double width) {
    // Clamping happens before the comparison. After 1000 is stored as 360, a later 2000 also
    // clamps to 360 and emits nothing.
    const double clamped = ShellLayout::clampSidebarWidth(width);
    if (sidebarWidth_ == clamped)
        return;
    sidebarWidth_ = clamped;
    sidebarWidthChanged_.emit(clamped);
}

void ShellState::setInfoPanelCollapsed(bool collapsed) {
    if (infoPanelCollapsed_ == collapsed)
        return;
    infoPanelCollapsed_ = collapsed;
    infoPanelCollapsedChanged_.emit(collapsed);
}

void ShellState::setDrawerMode(BottomDrawerMode mode) {
    if (drawerMode_ == mode)
        return;
    // The mode is moved only after the comparison has used it.
    drawerMode_ = std::move(mode);
    drawerModeChanged_.emit(drawerMode_);
}

void ShellState::toggleCheatSheet() {
    // An open cheat sheet closes. Any other mode, including addMCP or a server's detail, is
    // replaced by the cheat sheet.
    setDrawerMode(drawerMode_.kase == BottomDrawerMode::Case::cheatSheet
                      ? BottomDrawerMode::closed()
                      : BottomDrawerMode::cheatSheet());
}

void ShellState::toggleAddMCP() {
    // This works like the cheat sheet toggle: an open add-server drawer closes, and any other mode
    // switches to it.
    setDrawerMode(drawerMode_.kase == BottomDrawerMode::Case::addMCP ? BottomDrawerMode::closed()
                                                                     : BottomDrawerMode::addMCP());
}

// Other drawer modes stay open.
void ShellState::closeCheatSheet() {
    if (drawerMode_.kase == BottomDrawerMode::Case::cheatSheet)
        setDrawerMode(BottomDrawerMode::closed());
}

void ShellState::setPresented(Sheet sheet, bool presented) {
    // The entry is taken by reference, so the assignment below writes into sheets_.
    bool& stored = sheets_[static_cast<int>(sheet)];
    if (stored == presented)
        return;
    stored = presented;
    sheetChanged_.emit(sheet, presented);
}

} // namespace vantorel

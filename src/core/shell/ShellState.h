// The main window's pane state: sidebar size and collapse, information panel
// form, bottom drawer mode, and the flags of its alerts and sheets. Panes
// read and change it; each property signals only a real change.
#pragma once

#include "models/BottomDrawerMode.h"

#include <sigc++/signal.h>

namespace vantorel {

class ShellState {
  public:
    enum class Sheet { closeSessionConfirm, closeAllConfirm, about, help, alphaDisclaimer };
    static constexpr int kSheetCount = 5;

    ShellState();

    bool sidebarCollapsed() const { return sidebarCollapsed_; }
    void setSidebarCollapsed(bool collapsed);
    sigc::signal<void(bool)>& signalSidebarCollapsedChanged() { return sidebarCollapsedChanged_; }

    // Always within the sidebar's range; a value outside it is clamped first.
    double sidebarWidth() const { return sidebarWidth_; }
    void setSidebarWidth(double width);
    sigc::signal<void(double)>& signalSidebarWidthChanged() { return sidebarWidthChanged_; }

    // Starts true: the panel first shows its compact form.
    bool infoPanelCollapsed() const { return infoPanelCollapsed_; }
    void setInfoPanelCollapsed(bool collapsed);
    sigc::signal<void(bool)>& signalInfoPanelCollapsedChanged() {
        return infoPanelCollapsedChanged_;
    }

    const BottomDrawerMode& drawerMode() const { return drawerMode_; }
    void setDrawerMode(BottomDrawerMode mode);
    // Closed when it shows the cheat sheet, else the cheat sheet.
    void toggleCheatSheet();
    // Closed when it shows the add-server form, else that form.
    void toggleAddMCP();
    // Closes the drawer only while it shows the cheat sheet (a tab or session
    // switch leaves a form or a server's detail open).
    void closeCheatSheet();
    sigc::signal<void(const BottomDrawerMode&)>& signalDrawerModeChanged() {
        return drawerModeChanged_;
    }

    bool isPresented(Sheet sheet) const { return sheets_[static_cast<int>(sheet)]; }
    void setPresented(Sheet sheet, bool presented);
    sigc::signal<void(Sheet, bool)>& signalSheetChanged() { return sheetChanged_; }

  private:
    bool sidebarCollapsed_ = false;
    double sidebarWidth_;
    bool infoPanelCollapsed_ = true;
    BottomDrawerMode drawerMode_;
    bool sheets_[kSheetCount] = {};

    sigc::signal<void(bool)> sidebarCollapsedChanged_;
    sigc::signal<void(double)> sidebarWidthChanged_;
    sigc::signal<void(bool)> infoPanelCollapsedChanged_;
    sigc::signal<void(const BottomDrawerMode&)> drawerModeChanged_;
    sigc::signal<void(Sheet, bool)> sheetChanged_;
};

} // namespace vantorel

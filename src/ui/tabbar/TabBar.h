// The band above the tab area: the title row and the strip of the active
// session's tabs with the overflow and add menus, and the two closing
// questions. It changes sessions and tabs only through the session manager.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/tabbar/TabBarActions.h"
#include "core/tabbar/TabCloseFlow.h"
#include "ui/shell/RetiredWidgets.h"
#include "ui/shell/ShellContext.h"
#include "ui/tabbar/TabStrip.h"
#include "ui/tabbar/TitleBreadcrumbView.h"

#include <gtkmm/box.h>
#include <gtkmm/filechoosernative.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class AlertSheet;
class TabPill;

class TabBar : public Gtk::Box {
  public:
    explicit TabBar(ShellContext& context);
    ~TabBar() override;

    TabCloseFlow& closeFlow() { return flow_; }
    TabBarActions& actions() { return actions_; }
    TitleBreadcrumbView& title() { return title_; }
    // The tabs that have a pill now, in strip order.
    std::vector<std::string> pillTabIDs() const;
    bool showsOverflowMenu() const { return overflowShown_; }
    bool showsAddMenu() const { return addShown_; }
    // The questions on screen, if any.
    AlertSheet* closeClaudeSheet() const { return closeSheet_.get(); }
    AlertSheet* keepFileSheet() const { return keepSheet_.get(); }

  private:
    void watch();
    void scheduleRebuild();
    // Brings the strip in line with the tabs, updating pills in place.
    void rebuildStrip();
    void retirePill(TabPill& pill);
    void refreshLooks();
    void refreshTitle();
    std::optional<ProcessLabel::MonitorReading> monitorReading() const;
    std::optional<std::string> activeTabID() const;
    std::vector<SessionTab> currentTabs() const;

    Gtk::Widget* overflowMenu(const std::vector<SessionTab>& tabs);
    Gtk::Widget* addMenu();
    void openFile();

    void syncCloseSheet();
    void syncKeepSheet();
    Gtk::Window* parentWindow();
    // Hides the sheet now and deletes it once its handlers have returned.
    static void dispose(std::unique_ptr<AlertSheet>& sheet);

    ShellContext& context_;
    TabCloseFlow flow_;
    TabBarActions actions_;
    TitleBreadcrumbView title_;
    TabStrip strip_;
    // Only pills that are in the row: hover reports walk this list.
    std::vector<TabPill*> pills_;
    Gtk::Widget* overflowButton_ = nullptr;
    Gtk::Widget* addButton_ = nullptr;
    RetiredWidgets retired_;
    std::optional<std::string> hoveredTabID_;
    bool overflowShown_ = false;
    bool addShown_ = false;
    std::unique_ptr<AlertSheet> closeSheet_;
    std::unique_ptr<AlertSheet> keepSheet_;
    Glib::RefPtr<Gtk::FileChooserNative> openPanel_;
    sigc::connection rebuildIdle_;
    ConnectionHolder connections_;
};

} // namespace vantorel

// The session sidebar: header with the rank, title, appearance and collapse
// buttons; the session list; the footer with the Claude Code state, the
// session count and the settings button; and the drag handle on its right
// edge. Collapsed it is a narrow strip of tiles.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/claude/ClaudeSessionState.h"
#include "core/panels/SessionSidebarModel.h"
#include "core/panels/SidebarResizeDrag.h"
#include "ui/shell/RetiredWidgets.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <map>
#include <memory>
#include <vector>

namespace vantorel {

class SessionRowView;

class SessionSidebar : public Gtk::Overlay {
  public:
    explicit SessionSidebar(ShellContext& context);
    ~SessionSidebar() override;

    SessionSidebarModel& model() { return model_; }
    // The width the content column is drawn at right now (animations included).
    double shownWidth() const { return shownWidth_; }

  private:
    void watch();
    void rebuildAll();
    void rebuildHeader();
    void rebuildListHead();
    void rebuildRows();
    // Rows follow the session list in place: a row stays while its session
    // does, so a row holding its menu or the pointer is never rebuilt.
    void syncRows();
    void rebuildFooter();
    // Row redraws wait for the main loop to be idle: they come in bursts, and
    // a row must never be rebuilt inside one of its own signal handlers.
    // listChanged: sessions came or went (rows and the footer's count).
    void scheduleRowUpdate(bool listChanged = false);
    void updateRows();
    void updateHover();

    void onCollapsedChanged(bool collapsed);
    void setShownWidth(double width);
    void animateWidth(double from, double to, std::function<void()> done);
    void stopAnimation();
    void installResizeHandle();
    void presentCloseQuestion();

    // The last known status of every tab the monitor knows one of.
    std::map<std::string, ClaudeSessionState::Status> tabStatuses() const;

    ShellContext& context_;
    SessionSidebarModel model_;
    SidebarResizeDrag drag_;
    // The mode the content is drawn in: during an expand animation the
    // tiles stay until the column is wide again.
    bool showsCollapsed_ = false;
    double shownWidth_ = 0;

    Gtk::Box row_;
    Gtk::Box column_;
    Gtk::Box header_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box list_;
    Gtk::Box listHead_;
    Gtk::Box rows_;
    Gtk::Box footer_;
    Gtk::Box strip_;
    Gtk::Box hitArea_;
    std::vector<SessionRowView*> rowViews_;
    // Header, footer and row widgets taken out from inside their own signals.
    RetiredWidgets retired_;

    Gtk::Window* closeSheet_ = nullptr; // deleted once hidden
    double dragStartX_ = 0;
    double dragStartY_ = 0;
    guint tickId_ = 0;
    sigc::connection idleUpdate_;
    bool listChanged_ = false;
    bool focusRename_ = false;
    std::map<std::string, ClaudeSessionState::Status> shownStatuses_;
    ConnectionHolder connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel

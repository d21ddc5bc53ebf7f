// The main window's root view: owns the session manager, the Claude Code
// session monitor, the usage score tracker and the MCP server registry for
// the window's life, lays out the panes around the tab stage and joins them
// together when it first appears.
#pragma once

#include "core/AppActions.h"
#include "core/ConnectionHolder.h"
#include "core/SessionStore.h"
#include "core/TerminalView.h"
#include "core/shell/ActiveTabState.h"
#include "core/shell/ClaudeMonitorWiring.h"
#include "core/shell/ShellState.h"
#include "core/terminal/SessionManagerTabServices.h"
#include "ui/shell/ShellContext.h"
#include "ui/shell/TabStage.h"
#include "ui/shell/WindowBadge.h"
#include "ui/shell/WindowNoticeBar.h"

#include <gtkmm/box.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

namespace vantorel {

class ClaudeInfoIsland;
class MCPPanel;

class MenuActionStates;
class VantorelConfigFollower;

class AppShell : public Gtk::Box {
  public:
    AppShell(AppActions& appActions, SessionStore& store);
    ~AppShell() override;

    SessionManager& sessionManager() { return sessionManager_; }
    ShellState& state() { return state_; }
    TabStage& stage() { return *stage_; }
    ShellMCPRegistry& mcpRegistry() { return mcpRegistry_; }
    ShellClaudeMonitor& claudeMonitor() { return claudeMonitor_; }
    ShellContext& context() { return context_; }
    ActiveTabState activeTabState() const;
    // Focuses the active tab's terminal, or the editor of a document or
    // settings tab, a moment later (after menus, sheets and dialogs too).
    void focusActiveTerminal();
    // The active tab's live terminal, if it is a terminal or Claude Code tab.
    std::shared_ptr<TerminalView> activeTerminal() const;
    // One line the user must read, at the top of the window until dismissed.
    void showNotice(const std::string& line) { noticeBar_.addLine(line); }
    WindowNoticeBar& noticeBar() { return noticeBar_; }

  private:
    void buildLayout();
    void installSessionShortcuts();
    void watchActiveSessionAndTab();
    // Takes the window's terminals out of the process-wide registry and
    // silences their callbacks; their shells end with their views.
    void releaseTerminals();

    // First appearance: joins the owned objects, restores the sessions,
    // credits the launch, points the MCP registry at the active session and
    // styles the window. Runs once even when the view is mapped again.
    void onAppear();
    void showPostedNotices();
    void configureWindowAppearance();

    void selectOrAddTab(const TabKind& kind);
    void reloadMCPForActiveSession();
    void updatePanes();
    // Each menu command is on exactly while it can act on what is in front.
    void updateMenuActions();
    void showInfoPanelForm();
    void dropCollapsedForm();

    AppActions& appActions_;
    SessionStore& store_;
    ShellState state_;
    SessionManager sessionManager_;
    // Terminal tabs reach the manager through this; they hold it weakly.
    std::shared_ptr<SessionManagerTabServices> tabServices_;
    ShellClaudeMonitor claudeMonitor_;
    VantorelScoreTracker scoreTracker_;
    ShellMCPRegistry mcpRegistry_;
    // Follows the active Claude tab, bridges MCP states, raises the badge.
    ClaudeMonitorWiring claudeWiring_{claudeMonitor_, mcpRegistry_};
    // Exist once the view is in a window.
    std::unique_ptr<WindowBadge> windowBadge_;
    std::unique_ptr<MenuActionStates> menuStates_;
    // Reads config.json off the main thread whenever another program
    // changes it, once the view is in a window.
    std::unique_ptr<VantorelConfigFollower> configFollower_;
    ShellContext context_;

    Gtk::Box row_;
    Gtk::Box centre_;
    WindowNoticeBar noticeBar_;
    TabStage* stage_ = nullptr;
    Gtk::Revealer drawerRevealer_;
    Gtk::Box infoPanel_;
    Gtk::Stack infoForms_;
    Gtk::ScrolledWindow* expandedForm_ = nullptr;
    ClaudeInfoIsland* island_ = nullptr;
    MCPPanel* mcpPanel_ = nullptr;

    bool appeared_ = false;
    std::string lastSessionKey_;
    std::string lastTabKey_;
    std::optional<std::string> lastDirectory_;
    sigc::connection focusTimer_;
    sigc::connection dropFormIdle_;
    ConnectionHolder connections_;
};

} // namespace vantorel

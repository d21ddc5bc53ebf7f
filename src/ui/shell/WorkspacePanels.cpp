// Builds the panes and tab views the main window places. Panes still marked
// STAND-IN are replaced here by their real views as those land.
#include "ui/shell/WorkspacePanels.h"

#include "ui/settings/ConfigEditorView.h"
#include "ui/shell/standins/StandInPanel.h"
#include "ui/shell/standins/StandInTabBar.h"
#include "ui/sidebar/SessionSidebar.h"
#include "ui/statusbar/BottomDrawer.h"
#include "ui/statusbar/StatusBar.h"
#include "ui/terminal/ClaudeCodeView.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalHostView.h"

#include <gtkmm/button.h>

namespace vantorel::WorkspacePanels {

namespace {
Gtk::Button* iconButton(const char* icon, const char* help, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_icon_name(icon);
    button->set_tooltip_text(help);
    button->add_css_class("flat");
    button->set_halign(Gtk::Align::END);
    button->signal_clicked().connect(std::move(action));
    return button;
}
} // namespace

Gtk::Widget* sessionSidebar(ShellContext& context) {
    return Gtk::make_managed<SessionSidebar>(context);
}

Gtk::Widget* tabBar(ShellContext& context) {
    return Gtk::make_managed<StandInTabBar>(context);
}

Gtk::Widget* statusBar(ShellContext& context) {
    return Gtk::make_managed<StatusBar>(context);
}

Gtk::Widget* bottomDrawer(ShellContext& context) {
    // The MCP views hand in the add-server form and the server detail here;
    // until then the drawer shows their titles.
    BottomDrawer::Forms forms;
    return Gtk::make_managed<BottomDrawer>(context, std::move(forms));
}

Gtk::Widget* claudeInfoIsland(ShellContext& context) {
    auto* panel = Gtk::make_managed<StandInPanel>("Claude Code", "Session figures");
    panel->prepend(
        *iconButton("sidebar-show-right-symbolic", "Collapse", context.onCollapseInfoPanel));
    return panel;
}

Gtk::Widget* mcpPanel(ShellContext&) {
    return Gtk::make_managed<StandInPanel>("MCP Servers");
}

Gtk::Widget* compactClaudeStatus(ShellContext& context) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    box->append(*iconButton("sidebar-show-left-symbolic", "Expand", context.onExpandInfoPanel));
    return box;
}

Gtk::Widget* tabView(ShellContext& context, const TabViewArgs& args) {
    const auto& kind = args.tab.kind;
    switch (kind.kase) {
    case TabKind::Case::terminal:
        return TerminalHostView{args.session, context.tabServices, args.tab.id,
                                args.tab.initialWorkingDirectory}
            .makeView();
    case TabKind::Case::claudeCode:
        return ClaudeCodeView{args.session, args.tab.id, context.tabServices,
                              args.tab.initialWorkingDirectory}
            .makeView();
    case TabKind::Case::markdown:
    case TabKind::Case::json:
        return Gtk::make_managed<StandInPanel>(kind.filename, kind.filePath);
    case TabKind::Case::mcpConfig:
        (void)context.mcpRegistry;
        return Gtk::make_managed<StandInPanel>("MCP Servers");
    case TabKind::Case::configEditor:
        return Gtk::make_managed<ConfigEditorView>(
            kind.target, args.session ? std::optional<std::string>(args.session->workingDirectory)
                                      : std::nullopt);
    }
    return Gtk::make_managed<StandInPanel>(args.tab.nickname);
}

} // namespace vantorel::WorkspacePanels

// Window commands on the active tab and the busy-tab count.
#include "app/WindowCommands.h"

#include "app/AppShell.h"
#include "core/TerminalRegistry.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtk/gtk.h>

#include <set>

namespace vantorel {

namespace {

using Command = MenuCommands::WindowCommand;

bool takesText(GtkWidget* widget) {
    return widget && (GTK_IS_TEXT(widget) || GTK_IS_TEXT_VIEW(widget));
}

// The clipboard actions every GTK text widget carries.
const char* textAction(Command command) {
    switch (command) {
    case Command::copy:
        return "clipboard.copy";
    case Command::paste:
        return "clipboard.paste";
    case Command::selectAll:
        return "selection.select-all";
    default:
        return nullptr;
    }
}

std::shared_ptr<VteTerminalView> activeTerminal(AppShell& shell) {
    return std::dynamic_pointer_cast<VteTerminalView>(shell.activeTerminal());
}

} // namespace

void WindowCommands::perform(Gtk::Window& window, AppShell& shell, Command command) {
    if (const char* action = textAction(command)) {
        GtkWidget* focus = gtk_window_get_focus(window.gobj());
        if (takesText(focus)) {
            gtk_widget_activate_action(focus, action, nullptr);
            return;
        }
    }
    if (command == Command::activityLog) {
        if (shell.activeTabState().isClaudeCodeTabActive)
            shell.state().setInfoPanelCollapsed(!shell.state().infoPanelCollapsed());
        return;
    }
    const auto terminal = activeTerminal(shell);
    if (!terminal)
        return;
    switch (command) {
    case Command::copy:
        terminal->copySelection();
        return;
    case Command::paste:
        terminal->pasteClipboard();
        return;
    case Command::selectAll:
        terminal->selectAll();
        return;
    case Command::clearScreen:
        terminal->clearScreen();
        return;
    case Command::commandPalette:
    case Command::skills:
        // Typed only where Claude Code reads it, never into a shell.
        if (terminal->foregroundRuns("claude"))
            terminal->sendText(MenuCommands::claudeInput(command));
        return;
    case Command::activityLog:
    case Command::quit:
        return;
    }
}

int WindowCommands::runningTabCount(AppShell& shell) {
    auto& manager = shell.sessionManager();
    auto& registry = TerminalRegistry::shared();
    std::set<const VteTerminalView*> running;
    for (const auto& session : manager.sessions()) {
        for (const auto& tab : manager.tabs(*session)) {
            auto view = std::dynamic_pointer_cast<VteTerminalView>(registry.terminal(tab.id));
            if (view && view->runsCommand())
                running.insert(view.get());
        }
    }
    return static_cast<int>(running.size());
}

} // namespace vantorel

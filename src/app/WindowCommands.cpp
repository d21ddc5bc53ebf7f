// Window commands on the active tab and the busy-tab count.
#include "app/WindowCommands.h"

#include "app/AppShell.h"
#include "core/TerminalRegistry.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtk/gtk.h>

#include <set>

namespace vantorel {

namespace {

using Command = MenuCommands::WindowCommand;

using TextFocus = MenuAvailability::TextFocus;

TextFocus textFocusOf(GtkWidget* widget) {
    // A field on a tab no longer shown keeps nothing anyone can see.
    if (!widget || !gtk_widget_get_mapped(widget))
        return TextFocus::none;
    if (GTK_IS_TEXT(widget))
        return gtk_editable_get_editable(GTK_EDITABLE(widget)) ? TextFocus::editable
                                                               : TextFocus::readOnly;
    if (GTK_IS_TEXT_VIEW(widget))
        return gtk_text_view_get_editable(GTK_TEXT_VIEW(widget)) ? TextFocus::editable
                                                                 : TextFocus::readOnly;
    return TextFocus::none;
}

// A text field that can take the command: nothing is pasted into one that
// cannot be typed into.
bool takesCommand(GtkWidget* widget, Command command) {
    const auto focus = textFocusOf(widget);
    return focus == TextFocus::editable ||
           (focus == TextFocus::readOnly && command != Command::paste);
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
        if (takesCommand(focus, command)) {
            gtk_widget_activate_action(focus, action, nullptr);
            return;
        }
        // The keyboard may be on the document's command bar, or still in
        // the menu bar the command was chosen from.
        if (auto* document = activeDocumentText(shell)) {
            gtk_widget_activate_action(GTK_WIDGET(document->gobj()), action, nullptr);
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

MenuAvailability::TextFocus WindowCommands::textFocus(Gtk::Window& window) {
    return textFocusOf(gtk_window_get_focus(window.gobj()));
}

Gtk::TextView* WindowCommands::activeDocumentText(AppShell& shell) {
    auto& manager = shell.sessionManager();
    const auto& session = manager.activeSession();
    const auto tab = session ? manager.activeTab(*session) : std::nullopt;
    if (!tab || !tab->kind.isDocument())
        return nullptr;
    auto* editor = dynamic_cast<MarkdownEditorWrapper*>(shell.stage().viewFor(tab->id));
    return editor ? &editor->textView().textView() : nullptr;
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

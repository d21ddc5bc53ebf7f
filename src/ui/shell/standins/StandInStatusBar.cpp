// STAND-IN status bar.
#include "ui/shell/standins/StandInStatusBar.h"

#include "core/PathText.h"

namespace vantorel {

StandInStatusBar::StandInStatusBar(ShellContext& context)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4), context_(context), shortcuts_("Shortcuts") {
    add_css_class("status-bar");
    directory_.set_hexpand(true);
    directory_.set_xalign(0);
    // Ellipsizing at the start keeps the end of a long path, the most specific folder, visible.
    directory_.set_ellipsize(Pango::EllipsizeMode::START);
    append(directory_);

    struct Item {
        const char* label;
        const char* help;
        std::function<void()> action;
    };
    // Buttons are appended in this table's order, so the order here is the order on screen; each
    // entry pairs a short label, its tooltip and the context action it calls.
    const Item items[] = {
        {"VRC", "Vantorel Config",
         [this] { context_.onOpenConfigEditor(ConfigEditorTarget::vantorel); }},
        {"CCC", "Claude Code Config — ~/.claude/settings.json",
         [this] { context_.onOpenConfigEditor(ConfigEditorTarget::claudeGlobal); }},
        {"CCP", "Claude Code Project — .claude.json",
         [this] { context_.onOpenConfigEditor(ConfigEditorTarget::claudeProject); }},
        {"MCP", "MCP Server Config", [this] { context_.onOpenMCPConfig(); }},
    };
    for (const auto& item : items) {
        auto* button = Gtk::make_managed<Gtk::Button>(item.label);
        button->set_tooltip_text(item.help);
        button->add_css_class("flat");
        button->signal_clicked().connect(item.action);
        append(*button);
    }
    shortcuts_.set_tooltip_text("Toggle shortcuts");
    shortcuts_.add_css_class("flat");
    shortcuts_.signal_clicked().connect([this] { context_.onToggleCheatSheet(); });
    append(shortcuts_);

    auto& manager = context_.sessionManager;
    // The variadic lambda ignores whatever each signal passes, so one handler fits all four
    // signals below.
    const auto again = [this](auto&&...) { update(); };
    connections_ += manager.signalActiveSessionChanged().connect(again);
    connections_ += manager.signalSessionChanged().connect(again);
    connections_ += manager.signalTabWorkingDirectoryChanged().connect(again);
    connections_ += context_.state.signalDrawerModeChanged().connect(again);
    // Run once so the directory and the shortcuts highlight are right before any signal fires.
    update();
}

// Shows the active working directory through shortenedWithTilde, or empty text when there is none;
// the Shortcuts button carries accent-teal only while the drawer's mode is cheatSheet, so it reads
// as pressed exactly when the cheat sheet is showing.
void StandInStatusBar::update() {
    const auto directory = context_.sessionManager.activeWorkingDirectory();
    directory_.set_text(directory ? shortenedWithTilde(*directory) : "");
    if (context_.state.drawerMode().kase == BottomDrawerMode::Case::cheatSheet)
        shortcuts_.add_css_class("accent-teal");
    else
        shortcuts_.remove_css_class("accent-teal");
}

} // namespace vantorel

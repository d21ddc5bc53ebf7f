// STAND-IN tab bar.
#include "ui/shell/standins/StandInTabBar.h"

#include <gtkmm/button.h>

namespace vantorel {

// Any change to the active session, its tabs or its active tab rebuilds the bar.
StandInTabBar::StandInTabBar(ShellContext& context)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 2), context_(context) {
    add_css_class("tab-bar");
    auto& manager = context_.sessionManager;
    const auto again = [this](auto&&...) { rebuild(); };
    connections_ += manager.signalActiveSessionChanged().connect(again);
    connections_ += manager.signalTabAdded().connect(again);
    connections_ += manager.signalTabRemoved().connect(again);
    connections_ += manager.signalTabChanged().connect(again);
    connections_ += manager.signalActiveTabChanged().connect(again);
    rebuild();
}

// Clears every child, then lays out one button per tab of the active session, a close button right
// after the active tab, and the two add buttons last; with no active session the bar stays empty.
void StandInTabBar::rebuild() {
    while (auto* child = get_first_child())
        remove(*child);
    auto& manager = context_.sessionManager;
    const auto session = manager.activeSession();
    if (!session)
        return;
    const auto active = manager.activeTab(*session);
    for (const auto& tab : manager.tabs(*session)) {
        auto* button = Gtk::make_managed<Gtk::Button>(tab.nickname);
        button->add_css_class("flat");
        button->add_css_class("tab-button");
        // A tab is marked active when its id equals the manager's active tab id; with no active
        // tab none is marked.
        const bool isActive = active && active->id == tab.id;
        if (isActive)
            button->add_css_class("active");
        // The session is held weakly and the tab by value, so a click after the session is gone
        // does nothing.
        std::weak_ptr<TerminalSession> weak = session;
        button->signal_clicked().connect([this, weak, tab] {
            if (auto s = weak.lock())
                context_.sessionManager.selectTab(tab, *s);
        });
        append(*button);
        // Only the active tab gets a close button, so the bar shows at most one.
        if (isActive) {
            auto* close = Gtk::make_managed<Gtk::Button>();
            close->set_icon_name("window-close-symbolic");
            close->set_tooltip_text("Close tab");
            close->add_css_class("flat");
            close->signal_clicked().connect([this, weak, tab] {
                if (auto s = weak.lock())
                    context_.sessionManager.closeTab(tab, *s);
            });
            append(*close);
        }
    }
    // Two add buttons: "+" adds a terminal tab and "+ Claude" a Claude Code tab, both to the
    // session that was active when the bar was built.
    for (const auto& [label, kind] :
         {std::pair{"+", TabKind::terminal()}, std::pair{"+ Claude", TabKind::claudeCode()}}) {
        auto* add = Gtk::make_managed<Gtk::Button>(label);
        add->add_css_class("flat");
        std::weak_ptr<TerminalSession> weak = session;
        add->signal_clicked().connect([this, weak, kind] {
            if (auto s = weak.lock())
                context_.sessionManager.addTab(kind, *s);
        });
        append(*add);
    }
}

} // namespace vantorel

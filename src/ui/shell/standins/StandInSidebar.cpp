// STAND-IN session sidebar.
#include "ui/shell/standins/StandInSidebar.h"

#include "core/shell/ShellLayout.h"

#include <cmath>

namespace vantorel {

StandInSidebar::StandInSidebar(ShellContext& context)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 2), context_(context),
      header_(Gtk::Orientation::HORIZONTAL, 2), list_(Gtk::Orientation::VERTICAL, 2) {
    add_css_class("session-sidebar");
    collapse_.set_icon_name("sidebar-show-symbolic");
    collapse_.set_tooltip_text("Collapse sidebar");
    collapse_.add_css_class("flat");
    add_.set_icon_name("list-add-symbolic");
    add_.set_tooltip_text("New session");
    add_.add_css_class("flat");
    header_.append(collapse_);
    header_.append(add_);
    append(header_);
    append(list_);

    // The toggle only flips the shared state; the state's collapsed-changed signal below then
    // resizes and rebuilds this sidebar, so other observers of that state see the same change.
    collapse_.signal_clicked().connect(
        [this] { context_.state.setSidebarCollapsed(!context_.state.sidebarCollapsed()); });
    add_.signal_clicked().connect([this] { context_.sessionManager.createSession(); });

    // Adding, removing or changing a session, or switching the active one, rebuilds the whole
    // list; each connection is kept in connections_.
    auto& manager = context_.sessionManager;
    connections_ += manager.signalSessionAdded().connect([this](const auto&) { rebuild(); });
    connections_ += manager.signalSessionRemoved().connect([this](const auto&) { rebuild(); });
    connections_ += manager.signalSessionChanged().connect([this](const auto&) { rebuild(); });
    connections_ +=
        manager.signalActiveSessionChanged().connect([this](const auto&) { rebuild(); });
    // Collapsing changes both the width and what each row shows (a number instead of a name), so
    // both steps run on this signal.
    connections_ += context_.state.signalSidebarCollapsedChanged().connect([this](bool) {
        applyWidth();
        rebuild();
    });
    connections_ +=
        context_.state.signalSidebarWidthChanged().connect([this](double) { applyWidth(); });
    // Applied once here so the sidebar shows the current width and sessions before any signal
    // fires.
    applyWidth();
    rebuild();
}

// ShellLayout::sidebarWidth picks the width from the collapsed flag and the stored width; it is
// rounded to the nearest pixel (219.6 gives 220) and the height request is left free with -1.
void StandInSidebar::applyWidth() {
    const double width =
        ShellLayout::sidebarWidth(context_.state.sidebarCollapsed(), context_.state.sidebarWidth());
    set_size_request(static_cast<int>(std::lround(width)), -1);
}

// Every row is removed and one button is made per session in the manager's order, so a row's
// position always matches its session's position.
void StandInSidebar::rebuild() {
    while (auto* child = list_.get_first_child())
        list_.remove(*child);
    const auto& manager = context_.sessionManager;
    const bool collapsed = context_.state.sidebarCollapsed();
    int index = 0;
    for (const auto& session : manager.sessions()) {
        ++index;
        auto* row =
            Gtk::make_managed<Gtk::Button>(collapsed ? std::to_string(index) : session->name);
        row->add_css_class("flat");
        row->add_css_class("session-row");
        if (session == manager.activeSession())
            row->add_css_class("active");
        // The click handler holds the session weakly, so a click that arrives after the session is
        // gone does nothing.
        std::weak_ptr<TerminalSession> weak = session;
        row->signal_clicked().connect([this, weak] {
            if (auto s = weak.lock())
                context_.sessionManager.selectSession(*s);
        });
        list_.append(*row);
    }
}

} // namespace vantorel
